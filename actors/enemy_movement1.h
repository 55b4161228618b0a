#pragma once
// The cover-seeking soldier of wave levels: while unalarmed it walks between wander points and
// looks around; once alarmed ("start_shooting", forwarded by enemy_damage) it runs to a free firing
// position and fires from it: popping up from behind a low blocker, stepping out beside a pillar,
// or standing in the open; after 15 pop-ups (at a pillar, 15 frames of firing) it runs on to
// another free position. Its shots are the animation: soldiers do not hurt the player, vehicles do.
//
// What the soldier template gives it: a NavMeshAgent and enemy_damage on the root, an Animator on
// the root or a child with the bools of anim_params (actors/names.h) and states named after the
// tags it reads (anim_tags): "hit_tag", "look_here_there_tag", "idle_look_tag", "idle_for_pillar",
// "firing_stand_tag". The scene gives a position_distributor (tag "dest_wand") and dest_positions
// (tag "dest_pos"), and the player (tag "Player").
#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/nav/nav_mesh_agent.h"

class enemy_damage;
class position_distributor;
class dest_positions;
class target_properties;

class enemy_movement1 : public sl::Behaviour {
  SL_COMPONENT(enemy_movement1, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<enemy_movement1>& t);

  sl::Ref<sl::Animator> anim;
  sl::Ref<sl::NavMeshAgent> navmesh;
  sl::Ref<enemy_damage> en_dam;
  sl::Ref<position_distributor> pos_dest;
  sl::Ref<dest_positions> dest_positions_script;
  sl::Ref<sl::SceneObject> player_look_pos;
  sl::Ref<sl::SceneObject> target_transform;  // the wander point held
  sl::Vec3 target_point_wand{0};
  sl::Ref<sl::SceneObject> target_transform_for_firing;  // the firing position held
  sl::Vec3 target_point_firing{0};
  int recieve_pos_wand = -1;
  int recieve_pos_firing = -1;
  bool stop_next_pos = false;
  int counter = 0;              // frames of the look-around test
  int counter_firing_mode = 0;  // frames of the arrival test
  int counter_pillar = 0;       // frames of the pillar stand test
  bool seeing_around = false;
  int altering_look_here_there = 0;  // 0: "look_here_there" next, 1: "idle_look"
  bool is_soldier_dead = false;
  bool is_firing_mode_already_on = true;  // the first alarm still has to pick a firing position
  bool firing_mode_activated = false;
  bool crouching = false;  // in the firing stand
  int fifteen_times = 0;
  int fifteen_times_pillar = 0;
  bool pillar_bool = false;
  sl::Ref<target_properties> target_pro_script;
  bool one_time = false;      // the step-out from a pillar has been ordered (never cleared)
  bool pillar_check = false;  // reached the firing stand at a pillar (never cleared)
  sl::Ref<sl::SceneObject> rec_pos_pillar;
  bool firsttime_look_towards_player_bool = true;

  void start() override;
  void update() override;

  void start_firing();
  void move_next_target();
  void move_firing_positions();
  void set_next_firing_pos(sl::SceneObject* pos, int index);
  void set_next_firing_pos_for_firing(sl::SceneObject* pos, int index);
  dest_positions* get_destination_position_script();
  void stop_nav_mesh();
  void golden_shot_stop_navmesh_agent();

 private:
  bool tagged(const char* tag) const;
  void set(const char* bool_name, bool value);
  void halt();
  void face_player();
  void look_around();
  void arrive_at_firing_position();
  void pillar_step();
  void leave_position();

  bool started_ = false;
  bool alarm_held_ = false;  // "start_shooting" came before the first frame
};
