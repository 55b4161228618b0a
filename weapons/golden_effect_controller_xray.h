#pragma once
// The x-ray kill camera: the golden bullet's flight starts almost frozen and speeds up, then
// slows in steps as it nears the soldier; at 95 % the skeleton layer and the x-ray mesh are
// revealed, at 99.9 % blood bursts and the soldier moves again, and on arrival the skeleton is
// hidden, the blow lands and the rifle shows its head-shot banner when the shot was one. The
// bullet goes 0.25 s of real time after its arrival; the return flight then sets the time.
// It leaves the shared golden-bullet flag alone.
#include "weapons/golden_effect_controller.h"

class golden_effect_controller_xray : public golden_effect_controller {
  SL_COMPONENT(golden_effect_controller_xray, golden_effect_controller)

 public:
  static void reflect(sl::TypeBuilder<golden_effect_controller_xray>& t);

  sl::Ref<sl::SceneObject> xray_mesh;
  sl::Ref<sl::SceneObject> blood;    // template cloned at the bullet at the moment of impact
  sl::Ref<sl::SceneObject> soldier;  // the first live soldier when the bullet was made
  bool initial_point = true;
  bool first_point = false;
  bool second_point = false;
  bool third_point = false;
  bool final_point = false;

  void awake() override;
  void update() override;

  // Flips the skeleton layer in the kill camera's culling mask and shows or hides the x-ray mesh.
  void skeleton_shown();
  void skeleton_hidden();

 private:
  void flip_skeleton_layer();
  void arrive();
  sl::Routine destroy_soon();
};
