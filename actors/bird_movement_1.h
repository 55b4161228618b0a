#pragma once
// An attacking bird: it cruises between the points under the object tagged
// "bird_moving_container"; alarmed ("start_shooting"), it dives at where the camera was, asks the
// close-up effect (tag "enemy_effect_controller") to slow time and turn the player to it, then
// kills the player in one move and drifts on.
//
// With fewer than two points to fly between it circles the one it has (or holds still with
// none), and says so once. The slow motion of its close-up ends with the kill, or when the bird
// goes first. A bird whose call found another bird's close-up running cruises on after its dive.
// Once alarmed it attacks only that once: a later alarm (or one while the kill
// camera runs, which freezes it) neither restarts the dive nor sends a second kill; an alarm in
// the kill camera waits for the camera to end.
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class enemy_effect_controller;

class bird_movement_1 : public sl::Behaviour {
  SL_COMPONENT(bird_movement_1, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<bird_movement_1>& t);

  std::vector<sl::Ref<sl::SceneObject>> way_points;  // entry 0: the container, never flown to
  float speed = 4;
  float chasing_speed = 4;
  float damping = 0.9f;                 // turn factor per second while cruising
  std::vector<std::string> animations;  // 1 flying, 2 diving, 3 killing, 4 after the kill
  int animation_number = 0;
  sl::Ref<sl::Animation> anim;
  sl::Ref<sl::SceneObject> player;
  int current_pt = -1;
  sl::Vec3 current_target{0};
  bool is_moving = false;
  bool attack_mode = false;
  bool is_effect_called = false;
  int frame_counter = 0;
  sl::Vec3 final_target{0};
  bool kill_the_player = false;
  float killing_progress = 0;
  float kill_duration = 0.5f;  // seconds
  sl::Vec3 start_killing_pos{0};
  bool player_killed = false;

  void start() override;
  void update() override;
  void on_destroy() override;

  void next_pt();
  void start_shooting();
  void start_killing_player();

 private:
  void cruise(float dt);
  void dive(float dt);
  void play_clips();
  void killing_move(float dt);
  void send_effect();
  const std::string* clip(int number) const;
  void add_points(const sl::Transform& at);

  bool alarmed_ = false;        // it has dived (or is diving): no second attack
  bool alarm_waiting_ = false;  // alarmed during the kill camera
  bool few_points_said_ = false;
  sl::Ref<enemy_effect_controller> effect_;  // the close-up it asked
};
