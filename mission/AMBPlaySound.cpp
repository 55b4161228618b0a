/*
 * Resolves a sound source at each play, so a shared source that appears later is still found.
 * Start and button clicks both go through PlayCurrentSound to PlaySound, which does nothing
 * without a clip or a source.
 */
#include "mission/AMBPlaySound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/reflect_codecs.h"
#include "engine/ui/selectables.h"

SL_REGISTER_AS(Ambush::AMBPlaySound, AMBPlaySound)

namespace Ambush {

void AMBPlaySound::reflect(sl::TypeBuilder<AMBPlaySound>& t) {
  t.field("sound", &AMBPlaySound::sound);
  t.field("soundSourceTag", &AMBPlaySound::soundSourceTag);
  t.field("playOnStart", &AMBPlaySound::playOnStart);
  t.field("playOnClick", &AMBPlaySound::playOnClick);
  t.field("pitchRange", &AMBPlaySound::pitchRange);
  t.message("PlayCurrentSound", &AMBPlaySound::PlayCurrentSound);
}

void AMBPlaySound::start() {
  if (playOnStart) PlayCurrentSound();
  if (playOnClick)
    if (auto* button = get_component<sl::Button>()) {
      // The click is bound by name, so these strings must match the names registered for the
      // component and in reflect.
      sl::PersistentCall call;
      call.target = &object();
      call.method = "PlayCurrentSound";
      call.component = "AMBPlaySound";
      button->on_click.calls.push_back(call);
    }
}

void AMBPlaySound::PlayCurrentSound() { PlaySound(sound); }

void AMBPlaySound::PlaySound(const sl::Asset<sl::AudioClip>& clip) {
  sl::AudioSource* source = nullptr;
  if (!soundSourceTag.empty() && clip)
    if (sl::SceneObject* shared = find_with_tag(soundSourceTag)) source = shared->get_component<sl::AudioSource>();
  if (!source) source = get_component<sl::AudioSource>();
  if (!source || !clip) return;
  // At time scale 0.5 the default range gives a pitch from 0.45 to 0.55. The pitch is set on the
  // source itself, so a shared source keeps it afterwards.
  source->pitch = random().range(pitchRange.x, pitchRange.y) * time().time_scale;
  source->play_one_shot(clip);
}

}  // namespace Ambush
