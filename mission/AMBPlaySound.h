#pragma once
// Plays a sound once, at a random pitch in `pitchRange` times the time scale: at its first frame,
// on its button's click, or when asked. It plays on the source of the object tagged
// `soundSourceTag` (a shared sound object), else on its own audio source.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace sl {
class AudioSource;
}

namespace Ambush {

class AMBPlaySound : public sl::Behaviour {
  SL_COMPONENT(AMBPlaySound, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBPlaySound>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Asset<sl::AudioClip> sound;
  std::string soundSourceTag = "Sound";
  bool playOnStart = true;
  bool playOnClick = false;
  sl::Vec2 pitchRange{0.9f, 1.1f};

  void start() override;
  void PlayCurrentSound();
  void PlaySound(const sl::Asset<sl::AudioClip>& clip);
};

}  // namespace Ambush
