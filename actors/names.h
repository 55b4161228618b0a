#pragma once
// The actors' designed names: messages soldiers, vehicles, barrels, framework hittables and the
// mission counters (GameManager) receive, and the tags they carry.
#include "engine/core/math.h"
#include "engine/core/names.h"

namespace sl {
class Component;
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
inline constexpr sl::Message<> HitObject{"HitObject"};  // carries the ray hit once a Variant can hold one
inline constexpr sl::Message<sl::Component*> SetHitter{"SetHitter"};  // the AMBPlayer who fired
}  // namespace msg

namespace tags {
inline constexpr sl::Tag env{"env"};  // root of the level environment (array_start_pos, the controller)
inline constexpr sl::Tag enemy_soldier{"enemy_soldier"};  // live soldiers
inline constexpr sl::Tag dead_soldier{"dead_soldier"};  // a soldier once dead
inline constexpr sl::Tag Enemy{"Enemy"};  // vehicles and framework enemies
inline constexpr sl::Tag head{"head"};  // head hit shapes
}  // namespace tags

namespace anim_params {
// The soldier animator's trigger for the flinch of a round that did not kill.
inline constexpr const char* soldier_hit = "hit";
}  // namespace anim_params
