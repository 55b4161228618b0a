#pragma once
// The bird's close-up (one in the scene, tag "enemy_effect_controller"). A diving bird asks for it
// with "start_the_effect": a full-screen image fades in, the player turns to the bird and loses
// the look control, time runs at 0.2, and once the fade is in the bird makes its kill
// ("start_killing_player") while the rifle goes ("hide_gun").
//
// One close-up at a time: the dive's second call finds it running and changes nothing, and a call
// from another bird while it runs, or after a close-up ended in the kill, is ignored (that bird
// cruises on). The slow motion is held on
// the clock by the close-up alone; the bird of the running close-up ends it when its kill ends,
// and the close-up lets it go when the bird is gone first or the close-up itself goes, so an
// ignored bird can never lift the slow motion of another's. Without a fade the kill follows on
// the next frame.
#include "engine/core/behaviour.h"
#include "engine/core/clock.h"
#include "engine/core/reflect.h"

class MouseLook;
class fade_in_image;

class enemy_effect_controller : public sl::Behaviour {
  SL_COMPONENT(enemy_effect_controller, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<enemy_effect_controller>& t);

  // The clock request of the close-up, and its scale: a kind of its own, so the end of another
  // slow-down (the eased slow motion, the kill camera) never cuts it short.
  static constexpr sl::ClockRequest k_clock = sl::ClockRequest::close_up;
  static constexpr float k_scale = 0.2f;

  sl::Ref<sl::SceneObject> fade_in_object;     // the full-screen image
  sl::Ref<sl::SceneObject> player_obj;         // tag "Player"
  sl::Ref<MouseLook> touch_script;             // the player's look control, if it has one
  sl::Ref<fade_in_image> fade_inout_script;    // the fade of fade_in_object
  sl::Ref<sl::Component> enemy_anim;           // the attacking bird's animation player (or the bird)

  void start() override;
  void on_destroy() override;

  void start_the_effect(sl::Component* bird);
  // Whether the running close-up is that of the bird with this root object.
  bool runs_for(const sl::SceneObject& bird_root) const;
  // The bird's kill is done (or the bird goes): time runs again, if the close-up is that bird's.
  void end_close_up(const sl::SceneObject& bird_root);

 private:
  sl::Routine close_up();
  void give_up();
  sl::Ref<sl::SceneObject> bird_;  // root of the bird of the running close-up
  bool holding_ = false;           // the slow motion was asked for
  bool kill_done_ = false;         // a close-up ended in the player's kill
};
