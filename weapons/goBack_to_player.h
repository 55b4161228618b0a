#pragma once
// The kill camera's way home, on the camera object of the golden-bullet template. Handed over by
// the bullet ("start_backing"), the camera first glides to its vantage point lerp_pos, holds there
// 1.5 s, then flies back to the player (tag "Player") looking at what it was given; near the
// player it restores the scope, gives the clock back (time runs at 1 unless something else holds
// it), clears the golden-bullet flag and removes itself.
//
// It always ends: without a vantage point it holds where it is, without a player it ends at the
// start of the flight home, and a camera removed on the way gives the clock back too.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class goBack_to_player : public sl::Behaviour {
  SL_COMPONENT(goBack_to_player, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<goBack_to_player>& t);

  sl::Ref<sl::SceneObject> lerp_pos;  // the vantage point; a child of the camera in the template
  bool start_lerp = false;
  bool start_going_back = false;
  float speed = 300;                  // metres per second of scaled time on the way home
  sl::Ref<sl::SceneObject> target_obj;
  sl::Ref<sl::SceneObject> player_trans;

  void start() override;
  void update() override;
  void on_destroy() override;

  void start_backing(sl::SceneObject* target_to_look);

 private:
  void go_back_step();
  void approach_step();
  void finish();
  sl::Routine move_now();
  void toggle_scope();

  bool backing_ = false;  // between start_backing and the end: the camera holds the clock
};
