/*
 * Composes the pivot's local rotation from a kick, a drift and a forced offset, then measures how
 * far the view has turned. Other components set the kick, the offset and the breath target by
 * message, and the update fades or eases what they left. The forced offset alone decays in the
 * physics step. The measured turn is left in rotationDif, where the rifle reads it.
 */
#include "weapons/FPSController.h"

#include <cmath>

#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"

SL_REGISTER(FPSController)

void FPSController::reflect(sl::TypeBuilder<FPSController>& t) {
  t.field("sensitivityX", &FPSController::sensitivityX);
  t.field("sensitivityY", &FPSController::sensitivityY);
  t.field("sensitivityXMult", &FPSController::sensitivityXMult);
  t.field("sensitivityYMult", &FPSController::sensitivityYMult);
  t.field("minimumX", &FPSController::minimumX);
  t.field("maximumX", &FPSController::maximumX);
  t.field("minimumY", &FPSController::minimumY);
  t.field("maximumY", &FPSController::maximumY);
  t.field("delayMouse", &FPSController::delayMouse);
  t.field("noiseX", &FPSController::noiseX);
  t.field("noiseY", &FPSController::noiseY);
  t.field("Noise", &FPSController::Noise);
  t.field("stunY", &FPSController::stunY);
  t.field("breathHolderValtarget", &FPSController::breathHolderValtarget);
  t.field("breathHolderVal", &FPSController::breathHolderVal);
  t.field("localCameraRotationOffset", &FPSController::localCameraRotationOffset);
  t.field("rotationDif", &FPSController::rotationDif);
  t.field("direction", &FPSController::direction);
  t.field("gun_camera", &FPSController::gun_camera);
  t.message("Stun", &FPSController::Stun);
  t.message("CameraForceRotation", &FPSController::CameraForceRotation);
  t.message("HideGun", &FPSController::HideGun);
  t.message("Holdbreath", &FPSController::Holdbreath);
}

// Without this seed the first frame would report the whole starting orientation as a turn.
void FPSController::start() { last_euler_ = transform().euler_angles(); }

void FPSController::update() {
  // Both values move by a fraction per frame, not per second, so their speed follows the frame
  // rate. With a target of 0 the breath goes from 1 to 0.9 and then 0.81. The kick decays before
  // it is used: Stun(0.2) first shows as 0.19 degrees.
  breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10.0f;
  stunY -= stunY / 20.0f;
  sl::Vec2 noise{0};
  if (Noise) {
    // A slow drift of the held rifle; holding the breath (a lower value) calms it.
    const float t = float(time().time);
    // The two axes run at different rates, so the view wanders instead of swinging along one line.
    noise = sl::Vec2(noiseX * std::sin(t * 1.3f), noiseY * std::cos(t * 0.9f)) * breathHolderVal;
  }
  const sl::Quat offset = sl::quat_from_euler(localCameraRotationOffset);
  // The rotation is replaced, not added to, so offsets cannot pile up; anything else written to
  // the pivot's local rotation is lost here.
  transform().set_local_rotation(sl::quat_from_euler({-stunY + noise.y, noise.x, 0}) * offset);

  const sl::Vec3 now = transform().euler_angles();
  // These are world angles, so turns of the parent rig count too. delta_angle takes the short way
  // round: from 359 to 1 is 2 degrees, not -358.
  rotationDif = {sl::delta_angle(last_euler_.x, now.x), sl::delta_angle(last_euler_.y, now.y), sl::delta_angle(last_euler_.z, now.z)};
  last_euler_ = now;
}

void FPSController::fixed_update() {
  // With a step of 0.02 s this removes 6 percent a step, so a roll of 20 degrees becomes 18.8.
  localCameraRotationOffset = sl::lerp(localCameraRotationOffset, sl::Vec3(0), 3.0f * time().delta_time);
}

void FPSController::HideGun(bool visible) {
  // The argument tells whether the weapon view is shown: false hides it. The rifle calls this
  // every frame, and the comparison limits the switch to real changes.
  if (sl::Camera* cam = gun_camera.get(); cam && cam->enabled() != visible) cam->set_enabled(visible);
}
