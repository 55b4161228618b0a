/*
 * Turns button messages into delayed actions. The public methods pass a goal to begin, which frees
 * the clock, plays the sound and starts the After routine; After waits, then opens the address or
 * hands a scene name to load. Quit takes none of these steps and asks the world at once.
 */
#include "mission/AMBLoadLevel.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/platform/open_address.h"
#include "frontend/loading_text.h"
#include "frontend/names.h"

SL_REGISTER_AS(Ambush::AMBLoadLevel, AMBLoadLevel)

namespace Ambush {

void AMBLoadLevel::reflect(sl::TypeBuilder<AMBLoadLevel>& t) {
  t.field("loadDelay", &AMBLoadLevel::loadDelay);
  t.field("urlName", &AMBLoadLevel::urlName);
  t.field("levelName", &AMBLoadLevel::levelName);
  t.field("transition", &AMBLoadLevel::transition);
  t.field("soundLoad", &AMBLoadLevel::soundLoad);
  t.field("soundSourceTag", &AMBLoadLevel::soundSourceTag);
  t.field("soundSource", &AMBLoadLevel::soundSource);
  t.message("LoadURL", &AMBLoadLevel::LoadURL);
  t.message("LoadLevel", &AMBLoadLevel::LoadLevel);
  t.message("RestartLevel", &AMBLoadLevel::RestartLevel);
  t.message("Quit", &AMBLoadLevel::Quit);
}

void AMBLoadLevel::start() {
  // A source assigned in the scene wins; the tag search is only the fallback.
  if (!soundSource && !soundSourceTag.empty()) soundSource = find_with_tag(soundSourceTag);
}

void AMBLoadLevel::LoadURL() { begin(Goal::address); }
void AMBLoadLevel::LoadLevel() { begin(Goal::scene); }
void AMBLoadLevel::RestartLevel() { begin(Goal::restart); }
void AMBLoadLevel::Quit() { world().request_quit(); }

void AMBLoadLevel::begin(Goal goal) {
  // Time runs at 1 again: whatever held it (a pause menu the button sits on) lets go.
  world().clock().release_all();
  if (soundSource && soundLoad)
    if (auto* source = soundSource->get_component<sl::AudioSource>()) source->play_one_shot(soundLoad);
  start_routine(After(goal), "After");
}

sl::Routine AMBLoadLevel::After(Goal goal) {
  co_await sl::wait(loadDelay);
  switch (goal) {
    case Goal::address:
      if (auto* opener = world().service<sl::AddressOpener>()) opener->open(urlName);  // refusals are logged there
      else sl::log::errorf("{}: AMBLoadLevel.LoadURL: no address opener", world().path_of(object()));
      break;
    case Goal::scene:
      load(levelName);
      break;
    case Goal::restart:
      // The active scene is read after the wait, so a restart reloads whichever scene is active at
      // that moment.
      load(world().active_scene());
      break;
  }
}

void AMBLoadLevel::load(const std::string& scene) {
  // The form of the name is tested first, so a malformed one never reaches the lookup.
  if (!sl::World::is_valid_scene_name(scene) || !world().scene_exists(scene)) {
    sl::log::errorf("{}: AMBLoadLevel.levelName: no scene '{}'", world().path_of(object()), scene.substr(0, 100));
    return;
  }
  // The loading screen of this scene, shown or not, takes the switch.
  for (sl::SceneObject* o : world().all_objects()) {
    if (!o->get_component<loading_text>()) continue;
    // The screen is activated before it is told which scene to start. If nothing on it takes the
    // message the search goes on, and the direct load below is the last resort.
    o->set_active(true);
    if (world().send_message(*o, msg::start_loading, scene)) return;
  }
  world().load_scene(scene);
}

}  // namespace Ambush
