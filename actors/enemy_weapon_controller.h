#pragma once
// A vehicle's gun (on the weapon object of a helicopter or humvee): turns to where the player stood
// on its first frame and, once firing ("start_firing", or the player within min_distance of the
// vehicle), clones bullets at its muzzle at fire_rate, each aimed at a point scattered on a 4 by 4
// grid of whole units above and to the right of that spot. A bullet-and-rocket gun alternates
// bursts of 50 bullets with single rockets, in an order a fair coin picks.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class InGameGUI;

class enemy_weapon_controller : public sl::Behaviour {
  SL_COMPONENT(enemy_weapon_controller, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<enemy_weapon_controller>& t);

  float fire_rate = 0.04f;  // seconds between shots in the current mode
  float simple_fire_rate = 0;  // the bullet rate: the designer's fire_rate, set on the first frame
  float rocket_fire_rate = 3;
  bool has_rocket = false;
  bool fire_rocket_on = false;
  bool is_heli = false;     // adds the helicopter gun's cue to every bullet
  float min_distance = 0;   // metres: a closer player makes the gun open fire by itself
  sl::Ref<sl::SceneObject> bullet_prefab;  // templates carrying enemy_bullet_mover
  sl::Ref<sl::SceneObject> rocket_prefab;
  sl::Ref<sl::SceneObject> bullet_pos;     // the muzzle
  sl::Ref<sl::SceneObject> player;
  sl::Vec3 player_pos{0};  // where the player stood on the first frame; every shot aims there
  bool can_fire = false;
  float next_fire_time = 0;  // game time of the last shot
  int number_of_fire = 0;    // shots in the current mode
  int bullet_counter = 0;
  int counter = 0;           // frames of the distance check
  sl::Ref<InGameGUI> gui_script;

  void start() override;
  void update() override;

  void start_firing() { can_fire = true; }
  void shoot();
  void can_fire_change(int max);
  // The aim point of one shot, drawn anew for each projectile.
  sl::Vec3 aim_point();

 private:
  sl::SceneObject* fire(const sl::Ref<sl::SceneObject>& prefab, bool turn_to_target);
};
