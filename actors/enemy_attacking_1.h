#pragma once
// An alert rail soldier: stands facing the player, paces between its spawn point and a far firing
// position, and runs straight to a target when the mission controller orders it (its firing
// position, or the escape point; the first soldier to arrive makes the player lose).
//
// Animator parameters it sets (the soldier's animator, `anim_controller`):
//   bool "run"            true while pacing (the walking/running animation),
//   trigger "start_shoot" when a run is ordered: the soldier fires as it goes and where it stops,
//   bool "tut"            set by the mission controller on a cut-scene level's first soldier.
// Suggested states: "idle" (default), "pacing"/"running" on "run", "firing" on "start_shoot".
// The shot itself is the animation; the player's damage on rail levels is dealt elsewhere.
// The soldier runs in a straight line, so its NavMeshAgent (if any) is switched off here.
#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class enemy_attacking_1 : public sl::Behaviour {
  SL_COMPONENT(enemy_attacking_1, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<enemy_attacking_1>& t);

  float speed = 5;        // running speed, units per second; also the turning factor
  float slowFactor = 10;  // divisor in the enemy slow-down
  sl::Ref<sl::Animator> anim_controller;
  sl::Ref<sl::SceneObject> objToFocusOn;
  sl::Ref<sl::SceneObject> objToTarget;
  sl::Ref<sl::SceneObject> head_obj;
  sl::Ref<sl::SceneObject> transform_to_move_at;  // the firing position
  sl::Ref<sl::SceneObject> target_transform;      // the current run target
  sl::Ref<sl::SceneObject> player_transform;
  sl::Vec3 target_start{0, 0, 0};
  sl::Vec3 target_temp{0, 0, 0};
  bool can_run = false;
  bool can_walk = false;
  bool iam_escaping = false;

  static bool escaped;  // a run has already ended the mission

  void start() override;
  void update() override;

  void SaveNextPosition(sl::SceneObject* pos);
  void DecideBehavior();
  void StartMovingToTheDesiredPostition();
  void StartEscaping(sl::SceneObject* escape_point);
  void next_pos_is(sl::SceneObject* target);
  // The enemy slow-down: each soldier is slowed at most once however many slow-downs overlap,
  // and back to its own speed when the last of them ends.
  void SlowMeDown();
  void BackMeUp();
  bool is_slowed() const { return slow_depth_ > 0; }

 private:
  void turn_towards(const sl::Vec3& point, float dt);
  void run(float dt);
  void pace(float dt);

  int slow_depth_ = 0;
  float speed_before_slow_ = 0;
  float anim_speed_before_slow_ = 1;
  sl::Ref<sl::Animator> slowed_animator_;  // the animator the slow-down changed, if any
};
