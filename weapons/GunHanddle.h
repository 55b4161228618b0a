#pragma once
// The weapon holder on the player rig: the rifles under it, the one in hand, and the commands the
// fire and zoom input hands on to it.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace sl {
class Camera;
}
class Gun;
class FPSController;

class GunHanddle : public sl::Behaviour {
  SL_COMPONENT(GunHanddle, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<GunHanddle>& t);
  bool wants_frame_hooks() const override { return true; }

  sl::Ref<sl::Camera> FPScamera;  // the view camera
  std::vector<sl::Ref<Gun>> Guns;  // empty: every Gun under this object, found on the first frame
  int GunIndex = 0;
  sl::Ref<Gun> CurrentGun;

  void start() override;

  void Shoot();
  void Zoom();
  void Reload();
  void ZoomAdjust(int delta);
  void HoldBreath(float noiseMult);
  // Makes rifle `index` (from 0) the one in hand, while the view camera is on; another index
  // leaves every rifle put away.
  void SwitchGun(int index);
  void SwitchGun();  // the next rifle, round to the first
  void hide_gun();

 private:
  FPSController* motor() const;
};
