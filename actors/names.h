#pragma once
// The actors' designed names: messages soldiers, vehicles, barrels, framework hittables and the
// mission counters (GameManager) receive, and the tags they carry.
#include "engine/core/math.h"
#include "engine/core/names.h"

namespace sl {
class Component;
struct RaycastHit;
}

namespace msg {
// To GameManager on the HUD object (tag "ingamegui"): the end of a mission.
inline constexpr sl::Message<> player_won{"player_won"};
inline constexpr sl::Message<> player_dead{"player_dead"};
// To soldiers.
inline constexpr sl::Message<float> damage_is{"damage_is"};  // hit points taken
inline constexpr sl::Message<> die_with_air_strike{"die_with_air_strike"};
inline constexpr sl::Message<> die_with_barrel_explosion{"die_with_barrel_explosion"};
inline constexpr sl::Message<> start_shooting{"start_shooting"};
inline constexpr sl::Message<> golden_shot_stop_navmesh_agent{"golden_shot_stop_navmesh_agent"};
inline constexpr sl::Message<> turn_hudd_off{"turn_hudd_off"};
// To vehicles and paratroopers; soldiers get the blast point, vehicles nothing.
inline constexpr sl::Message<sl::Vec3> explode{"explode"};
inline constexpr sl::Message<> damage{"damage"};
// To explosive barrels.
inline constexpr sl::Message<> explode_barrel{"explode_barrel"};
// To framework hittables, upward from the struck collider: the hit, then the shooter.
inline constexpr sl::Message<sl::RaycastHit> HitObject{"HitObject"};  // the ray hit
inline constexpr sl::Message<sl::Component*> SetHitter{"SetHitter"};  // the AMBPlayer who fired
// From the wave spawner: the entry point a soldier or helicopter came in at; a humvee's own name.
inline constexpr sl::Message<int> my_spawn_id{"my_spawn_id"};
inline constexpr sl::Message<int> set_spawn_id{"set_spawn_id"};
// To a vehicle's weapon object: open fire.
inline constexpr sl::Message<> start_firing{"start_firing"};
// From a vehicle weapon: the first burst's voice (to the main camera). The helicopter gun's cue
// to "interactive_sound" is play_fire_sound (weapons/names.h).
inline constexpr sl::Message<> play_under_heavy_fire{"play_under_heavy_fire"};
// A rocket to itself on impact: its impact behaviour's effect and area damage.
inline constexpr sl::Message<> show_explosion{"show_explosion"};
inline constexpr sl::Message<> Active{"Active"};
}  // namespace msg

namespace tags {
inline constexpr sl::Tag env{"env"};  // root of the level environment (array_start_pos, the controller)
inline constexpr sl::Tag enemy_soldier{"enemy_soldier"};  // live soldiers
inline constexpr sl::Tag dead_soldier{"dead_soldier"};  // a soldier once dead
inline constexpr sl::Tag Enemy{"Enemy"};  // vehicles and framework enemies
inline constexpr sl::Tag head{"head"};  // head hit shapes
inline constexpr sl::Tag explosion_barrel{"explosion_barrel"};  // explosive barrels (on_barrel_explode)
inline constexpr sl::Tag bird_moving_container{"bird_moving_container"};  // parent of the birds' way points
inline constexpr sl::Tag enemy_effect_controller{"enemy_effect_controller"};  // the bird's close-up on the player
// Position lists (class_of_trans) of vehicle entries and destinations; entry i pairs with
// destination i.
inline constexpr sl::Tag humvee_spawn_pos{"humvee_spawn_pos"};
inline constexpr sl::Tag heli_spawn_pos{"heli_spawn_pos"};
inline constexpr sl::Tag humvee_end_pos{"humvee_end_pos"};
inline constexpr sl::Tag heli_dest_pos{"heli_dest_pos"};
// The wander points (position_distributor) and the firing positions (dest_positions).
inline constexpr sl::Tag dest_wand{"dest_wand"};
inline constexpr sl::Tag dest_pos{"dest_pos"};
}  // namespace tags

namespace anim_params {
// The soldier animator's trigger for the flinch of a round that did not kill.
inline constexpr const char* soldier_hit = "hit";
// The cover-seeking soldier's bools (enemy_movement1).
inline constexpr const char* after_fire_simple_run = "after_fire_simple_run";
inline constexpr const char* look_here_there = "look_here_there";
inline constexpr const char* idle_look = "idle_look";
inline constexpr const char* scared_run = "scared_run";
inline constexpr const char* crouch = "crouch";
inline constexpr const char* one_frame = "one_frame";
inline constexpr const char* idle_pillar = "idle_pillar";
inline constexpr const char* after_pillar_run = "after_pillar_run";
inline constexpr const char* start_fire_for_pillar = "start_fire_for_pillar";
}  // namespace anim_params

// The cover-seeking soldier's state tags. The engine's animator has no tags on its states: a
// state carries the tag that is its name, so the wave soldier's animator names its states so.
namespace anim_tags {
inline constexpr const char* hit_tag = "hit_tag";
inline constexpr const char* idle_look_tag = "idle_look_tag";
inline constexpr const char* look_here_there_tag = "look_here_there_tag";
inline constexpr const char* idle_for_pillar = "idle_for_pillar";
inline constexpr const char* firing_stand_tag = "firing_stand_tag";
}  // namespace anim_tags

// Civilians, birds, explosive barrels and the bird's close-up.
namespace msg {
// Bird → the close-up effect (tag "enemy_effect_controller"): the bird's animation player.
inline constexpr sl::Message<sl::Component*> start_the_effect{"start_the_effect"};
// The close-up effect → the bird's root: the killing move begins.
inline constexpr sl::Message<> start_killing_player{"start_killing_player"};
// Barrel → the cue player (tag "interactive_sound").
inline constexpr sl::Message<> barrel_shot_sound{"barrel_shot_sound"};
}  // namespace msg

namespace anim_params {
// The civilian animator's bools and trigger.
inline constexpr const char* civilian_move = "move";
inline constexpr const char* civilian_still = "still";
inline constexpr const char* civilian_die = "die";
}  // namespace anim_params
