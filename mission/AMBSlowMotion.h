#pragma once
// An eased slow motion: the time scale glides to `targetSpeed`, holds for `endTime` real seconds
// and glides back to 1. It asks the clock for its scale (a request it holds and releases), so a
// pause or another slow-down in effect meanwhile is composed with it, and disabling or removing
// the behaviour mid-way lets time run at once instead of leaving it slowed. Several may run at
// once: time follows the slowest, and one ending leaves the others' slow motion in place.
#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBSlowMotion : public sl::Behaviour {
  SL_COMPONENT(AMBSlowMotion, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBSlowMotion>& t);
  bool wants_frame_hooks() const override { return false; }

  float targetSpeed = 0.5f;
  float targetSpeedChange = 10;  // blend factor per real second
  float endTime = 2;             // real seconds held at the target
  sl::Asset<sl::AudioClip> startSound;  // carried, not played
  sl::Asset<sl::AudioClip> endSound;    // carried, not played
  bool playOnEnabled = true;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void StartSlowMotion();
  sl::Routine SlowMotion();

 private:
  void release();
  void ask(float scale);
  float scale_ = 1;        // what this behaviour asks for now
  bool holding_ = false;   // this behaviour holds a slow-motion request
};

}  // namespace Ambush
