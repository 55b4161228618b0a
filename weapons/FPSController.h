#pragma once
// The first-person camera motor on the view's pivot under the player rig: the rifle's kick
// (stun), forced roll, breath-held noise and the weapon-view switch. The look itself is
// MouseLook's; this motor only adds its offsets to the pivot's local rotation and reports how
// the view turned since the last frame, for the rifle's sway.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace sl {
class Camera;
}

class FPSController : public sl::Behaviour {
  SL_COMPONENT(FPSController, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<FPSController>& t);

  float sensitivityX = 15;
  float sensitivityY = 15;
  float sensitivityXMult = 1;  // written by the active rifle every frame
  float sensitivityYMult = 1;
  float minimumX = -360, maximumX = 360;
  float minimumY = -60, maximumY = 60;
  float delayMouse = 3;
  float noiseX = 0.1f, noiseY = 0.1f;  // degrees
  bool Noise = false;                  // written by the rifle: on while zoomed
  float stunY = 0;                     // degrees of upward kick, decaying by 1/20 a frame
  float breathHolderValtarget = 1;
  float breathHolderVal = 1;           // scales the noise; 1 breathing, lower held
  sl::Vec3 localCameraRotationOffset{0};  // Euler degrees, eased back to zero each physics step
  sl::Vec3 rotationDif{0};             // change of the view's Euler angles since the last frame
  sl::Vec3 direction{0};               // movement input; nothing feeds it
  sl::Ref<sl::Camera> gun_camera;      // the weapon-view camera; none: HideGun does nothing

  void start() override;
  void update() override;
  void fixed_update() override;

  void Stun(float val) { stunY = val; }
  void CameraForceRotation(const sl::Vec3& axis) { localCameraRotationOffset = axis; }
  void HideGun(bool visible);
  void Holdbreath(float val) { breathHolderValtarget = val; }
  // The rig has no character controller: it stands still.
  sl::Vec3 velocity() const { return sl::Vec3(0); }

 private:
  sl::Vec3 last_euler_{0};
};
