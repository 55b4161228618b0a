#pragma once
// The rail mission's designed names: messages its controller, player record, pickups and
// night-vision switch receive, and the player rig's tag.
#include "engine/core/names.h"

namespace sl {
class Component;
}

namespace msg {
// To the mission controller.
inline constexpr sl::Message<sl::Component*> MoveToWaypoint{"MoveToWaypoint"};  // the AMBWaypoint a fork arrow leads to
inline constexpr sl::Message<float> GameOver{"GameOver"};  // seconds before the end
// To the player record.
inline constexpr sl::Message<sl::Component*> PickupWeapon{"PickupWeapon"};  // the AMBWeapon picked up
inline constexpr sl::Message<int> ChangeHealth{"ChangeHealth"};  // added to the health, upward from the healed object
// To pickups and fork arrows, upward from the struck collider: the AMBPlayer that took it.
inline constexpr sl::Message<sl::Component*> Pickup{"Pickup"};
// To the night-vision material switch on a dying soldier's object.
inline constexpr sl::Message<> back_to_orignal{"back_to_orignal"};
}  // namespace msg

namespace tags {
inline constexpr sl::Tag Player{"Player"};  // the player rig
inline constexpr sl::Tag hit_marker{"hit_marker"};  // the HUD's hit marker
}  // namespace tags

namespace fx_templates {
// The shot's effects, cloned where a round leaves and lands; each removes itself (destroy_after).
inline constexpr const char* muzzle_flash = "muzzle_flash";
inline constexpr const char* tracer = "tracer";
inline constexpr const char* shell_casing = "shell_casing";
}  // namespace fx_templates

// Cover and enemy focus.
namespace msg {
// To the voice and cue player (tag "interactive_sound") as the marker moves to the next soldier.
inline constexpr sl::Message<> play_pointer{"play_pointer"};
}  // namespace msg
