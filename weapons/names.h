#pragma once
// The weapons' designed names: messages the player rig and its damage receive.
#include "engine/core/names.h"

namespace msg {
// To the player rig's damage: hit points of one enemy hit.
inline constexpr sl::Message<float> make_damage{"make_damage"};
// To the player rig (and the click player): the zoom button.
inline constexpr sl::Message<> zoom_pressed{"zoom_pressed"};
}  // namespace msg
