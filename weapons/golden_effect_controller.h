#pragma once
// The golden bullet's flight with its kill camera, on the root of the golden-bullet template. The
// rifle clones the template when it hits the last soldier and sends "set_final_target" (the hit
// point) and "set_final_gb" (what was hit). From "start_moving" (golden_bullet_starter) the bullet
// flies from where it was cloned to the point in a time taken from the camera's clip "cam_anim1",
// while the kill camera's hold on the clock eases time down toward 0.1; on arrival the target
// takes the killing blow and the camera (cam_object, with goBack_to_player) is handed back.
//
// The template: this controller (or golden_effect_controller_xray), golden_bullet_starter,
// golden_bullet_sounds, fade_in_out on the trail, and the camera object below the root with a
// Camera, an Animation holding "cam_anim1" and goBack_to_player.
//
// A target gone before arrival (or never given) ends the flight at the point all the same,
// without the blow, so the camera still comes back and time runs again.
#include "engine/anim/animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class golden_effect_controller : public sl::Behaviour {
  SL_COMPONENT(golden_effect_controller, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<golden_effect_controller>& t);

  // Set while a plain kill camera runs; soldiers, paratroopers and birds stand still then.
  static bool is_golden_bullet;

  sl::Ref<sl::SceneObject> cam_object;
  sl::Vec3 final_target{0};
  sl::Ref<sl::SceneObject> final_gb;
  bool start_movement = false;
  sl::Ref<sl::SceneObject> zoom_panel;  // the scene's "zoom_panel", hidden during the flight
  sl::Ref<sl::Animation> cam_anim;
  float speed_lerper = 0;      // flight progress, 0..1 (and a little past 1 on the last frame)
  float time_of_lerper = 0.25f;  // seconds of scaled time the flight takes
  sl::Vec3 start_position{0};

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  void set_final_target(sl::Vec3 target);
  void set_final_gb(sl::SceneObject* gb);
  void start_moving();

 protected:
  // Flight steps shared by both variants: progress, the eased time scale, the position.
  void fly();
  // The kill camera's own wish for the time scale (the clock composes it with the others).
  float kill_scale() const;
  void set_kill_scale(float scale);
  void remember_zoom_panel();
  void show_zoom_panel();
  // The killing blow, for a target that is still a live soldier.
  void damage_target();
  // Lets the camera go and starts its return; `detach_lerp_pos` also frees its vantage point.
  void hand_over_camera(bool detach_lerp_pos);

  bool arrived_ = false;
  bool owns_flag_ = true;  // the plain variant sets is_golden_bullet, so it clears it when cut short

 private:
  void arrive();
  bool handed_over_ = false;
};
