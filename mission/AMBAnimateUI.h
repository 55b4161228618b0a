#pragma once
// Plays its intro clip on its own Animation by real time, so a menu shown while the game is
// paused (time scale 0) still animates in. The clip's time is driven here; the animation system
// only writes the pose.
#include "engine/anim/animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBAnimateUI : public sl::Behaviour {
  SL_COMPONENT(AMBAnimateUI, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBAnimateUI>& t);

  float currentTime = 0;   // real seconds since start-up
  float previousTime = 0;
  float deltaTime = 0;
  sl::Asset<sl::AnimationClip> introAnimation;
  sl::Ref<sl::Animation> animationObject;  // its own
  float animationTime = 0;  // seconds into the clip
  bool isAnimating = false;
  bool playOnEnabled = true;

  void awake() override;
  void on_enable() override;
  void update() override;
  void PlayAnimation();

 private:
  void pose_at(float seconds);
};

}  // namespace Ambush
