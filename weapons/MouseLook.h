#pragma once
// The touch look of the wave-level player rig: an opening pan to the level's starting yaw, then
// one-finger drag look with smoothing, a little noise and the level's turn limits (the
// environment record's rot_x_limits). The desktop's mouse is finger 0, so it drags the same way.
#include "engine/core/behaviour.h"
#include "engine/core/named_enum.h"
#include "engine/core/reflect.h"

namespace sl {
class GUITexture;
}
class InGameGUI;

enum class MouseLook_RotationAxes { MouseXAndY, MouseX, MouseY };
namespace sl {
SL_NAMED_ENUM_CODEC(MouseLook_RotationAxes, "MouseXAndY", "MouseX", "MouseY")
}

class MouseLook : public sl::Behaviour {
  SL_COMPONENT(MouseLook, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<MouseLook>& t);
  using RotationAxes = MouseLook_RotationAxes;

  RotationAxes axes = RotationAxes::MouseXAndY;  // only MouseXAndY turns the view
  float sensitivityX = 15, sensitivityY = 15;     // field of view / 600 on every drag step
  float minimumX = -360, maximumX = 360;          // yaw limits now in force, degrees
  float minimumY = -60, maximumY = 60;            // pitch limits now in force
  float rotationX = 0, rotationY = 0;             // smoothed yaw and pitch
  float rotationXtemp = 0, rotationYtemp = 0;     // their targets
  float noiseX = 0.1f, noiseY = 0.1f;
  float noisedeltaX = 0, noisedeltaY = 0;
  bool is_flag_ignore_limit = false;  // the opening pan is over: the level's limits apply
  float start_x_rot_value = 35;       // yaw the opening pan ends at
  float x_min_limit = 0, x_max_limit = 0, y_min_limit = 0, y_max_limit = 0;  // the level's limits
  sl::Ref<InGameGUI> gui_script;      // its Mode must be 0 (playing) for any look
  sl::Ref<sl::SceneObject> slider_obj;   // a control over which touch 0 holds the look still
  sl::Ref<sl::GUITexture> slider_tex;    // its screen hit area
  int slider_finger_id = -1;             // the finger that owns the look
  int slider_finger_id_not_move = -1;    // a finger another control reserved

  static float sensitivity;  // global multiplier; nothing changes it

  void awake() override;
  void start() override;
  void late_update() override;

  void do_not_move(int id) { slider_finger_id_not_move = id; }
  void now_move() { slider_finger_id_not_move = -1; }

 private:
  void smooth_step(bool noise, bool turn_local);
  void noise_update();
  void clamp_targets();
};
