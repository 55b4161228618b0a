/*
 * Plays one clip by setting its time by hand from the unscaled clock. PlayAnimation resets the
 * clock readings and poses the first frame; update() then adds the real time passed until the
 * clip's length is reached. awake() has to find the Animation before on_enable() can start the
 * clip on it.
 */
#include "mission/AMBAnimateUI.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER_AS(Ambush::AMBAnimateUI, AMBAnimateUI)

namespace Ambush {

void AMBAnimateUI::reflect(sl::TypeBuilder<AMBAnimateUI>& t) {
  t.field("currentTime", &AMBAnimateUI::currentTime);
  t.field("previousTime", &AMBAnimateUI::previousTime);
  t.field("deltaTime", &AMBAnimateUI::deltaTime);
  t.field("introAnimation", &AMBAnimateUI::introAnimation);
  t.field("animationObject", &AMBAnimateUI::animationObject);
  t.field("animationTime", &AMBAnimateUI::animationTime);
  t.field("isAnimating", &AMBAnimateUI::isAnimating);
  t.field("playOnEnabled", &AMBAnimateUI::playOnEnabled);
  t.message("PlayAnimation", &AMBAnimateUI::PlayAnimation);
}

void AMBAnimateUI::awake() {
  currentTime = previousTime = float(time().unscaled_time);
  animationObject = get_component<sl::Animation>();
}

void AMBAnimateUI::on_enable() {
  if (playOnEnabled) PlayAnimation();
}

void AMBAnimateUI::PlayAnimation() {
  if (!introAnimation) return;
  animationTime = 0;
  // Resetting previousTime keeps time spent disabled or idle out of the first deltaTime, which
  // would otherwise skip into the clip.
  currentTime = previousTime = float(time().unscaled_time);
  isAnimating = true;
  sl::Animation* anim = animationObject.get();
  if (!anim) return;
  if (!anim->state(introAnimation.name)) anim->add_clip(introAnimation);
  anim->play(introAnimation.name);
  pose_at(0);
}

void AMBAnimateUI::pose_at(float seconds) {
  sl::Animation* anim = animationObject.get();
  sl::AnimationState* state = anim ? anim->state(introAnimation.name) : nullptr;
  if (!state) return;
  state->speed = 0;  // the clip's time is this behaviour's, in real seconds
  state->time = seconds;
  anim->advance(0);
}

void AMBAnimateUI::update() {
  if (!isAnimating || !introAnimation) return;
  const float now = float(time().unscaled_time);
  deltaTime = now - previousTime;
  previousTime = currentTime = now;
  pose_at(animationTime);
  animationTime += deltaTime;
  const float length = introAnimation->length;
  // The last step usually overshoots, so the end is posed exactly: a 0.5 s clip at 0.51 s is posed
  // at 0.5 and the play ends.
  if (animationTime >= length) {
    pose_at(length);
    isAnimating = false;
  }
}

}  // namespace Ambush
