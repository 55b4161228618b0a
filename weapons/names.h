#pragma once
// The weapons' designed names: messages the player rig and its damage receive.
#include "engine/core/names.h"

namespace msg {
// To the player rig's damage: hit points of one enemy hit.
inline constexpr sl::Message<float> make_damage{"make_damage"};
// To the player rig (and the click player): the zoom button.
inline constexpr sl::Message<> zoom_pressed{"zoom_pressed"};
}  // namespace msg

// The sniper rifle stack: what the rifle, its holder and its displays receive.
namespace msg {
// To the magazine display (clip_size_manager): the rounds ready after a shot or a bolt.
inline constexpr sl::Message<int> set_bullet_active{"set_bullet_active"};
// To the weapon holder (GunHanddle): an enemy's close kill hides the rifle.
inline constexpr sl::Message<> hide_gun{"hide_gun"};
// To the voice and cue player (tag "interactive_sound"): a wasted round.
inline constexpr sl::Message<> play_dont_waste_bulet{"play_dont_waste_bulet"};
}  // namespace msg

namespace rifle_layers {
// The player rig's own layer: the rifle's rays pass through it, the wide view does not draw it.
inline constexpr int rig = 8;
}  // namespace rifle_layers
