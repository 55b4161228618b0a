/*
 * Decides at wake-up, from the objects sharing its tag, whether this music object stays. The later
 * start step then marks a survivor to outlive scene loads and skips one that is already on its way
 * out.
 */
#include "mission/AMBGlobalMusic.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER_AS(Ambush::AMBGlobalMusic, AMBGlobalMusic)

namespace Ambush {

void AMBGlobalMusic::reflect(sl::TypeBuilder<AMBGlobalMusic>& t) {
  t.field("musicTag", &AMBGlobalMusic::musicTag);
  t.field("instanceTime", &AMBGlobalMusic::instanceTime);
}

void AMBGlobalMusic::awake() {
  const auto music = find_all_with_tag(musicTag);
  if (music.size() < 2) return;
  for (sl::SceneObject* o : music) {
    auto* other = o->get_component<AMBGlobalMusic>();
    if (other && other->instanceTime <= 0) {
      destroy(object());
      return;
    }
  }
}

void AMBGlobalMusic::start() {
  if (!is_destroying()) world().dont_destroy_on_load(object());
}

}  // namespace Ambush
