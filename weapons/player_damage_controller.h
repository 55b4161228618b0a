#pragma once
// The damage the player has taken in this mission, on the player rig (tag "Player"). Hits arrive
// as "make_damage"; after each accepted hit a short recovery window ignores light hits (below 12),
// while a red overlay flashes and fades and the main camera shakes. The running total goes to the
// HUD as "health_changes"; at 100 the player is dead ("player_dead" to the HUD, once). The window
// is 1.2 s minus 0.05 s a mission, at least 0.3 s.
//
// A hit that is not a positive number of hit points (NaN, infinite, zero or negative) is refused:
// it would neither hurt nor heal, and it would open a recovery window or poison the total.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class player_damage_controller : public sl::Behaviour {
  SL_COMPONENT(player_damage_controller, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<player_damage_controller>& t);

  static constexpr float k_death_threshold = 100;
  static constexpr float k_heavy_hit = 12;

  float overall_damage = 0;
  bool can_damage = false;
  bool is_player_dead = false;
  float r = 1, g = 0, b = 0;  // the overlay's own colour, read at start
  float healed_time = 1.2f;   // seconds of scaled time
  int level_no = 1;
  sl::Ref<sl::SceneObject> gui_obj;
  sl::Ref<sl::Graphic> damage_shower_texture;  // the full-screen hurt overlay (a UI image)
  sl::Ref<sl::SceneObject> scraths;
  sl::Ref<sl::SceneObject> ingame_panel;

  void start() override;
  void update() override;

  void make_damage(float current_damage);
  void kill_the_player();
  void use_medic_kit();
  void show_damage();

 private:
  void reset_overlay();
  sl::Routine recover();
  sl::Routine scripted_death();
};
