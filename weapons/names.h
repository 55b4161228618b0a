#pragma once
// The weapons' designed names: messages the player rig and its damage receive.
#include "engine/core/math.h"
#include "engine/core/names.h"

namespace msg {
// To the player rig's damage: hit points of one enemy hit.
inline constexpr sl::Message<float> make_damage{"make_damage"};
// To the player rig (and the click player): the zoom button.
inline constexpr sl::Message<> zoom_pressed{"zoom_pressed"};
}  // namespace msg

namespace sl {
class SceneObject;
}

// The sniper rifle stack: what the rifle, its holder and its displays receive.
namespace msg {
// To the magazine display (clip_size_manager): the rounds ready after a shot or a bolt.
inline constexpr sl::Message<int> set_bullet_active{"set_bullet_active"};
// To the weapon holder (GunHanddle): an enemy's close kill hides the rifle.
inline constexpr sl::Message<> hide_gun{"hide_gun"};
// To the voice and cue player (tag "interactive_sound"): a wasted round.
inline constexpr sl::Message<> play_dont_waste_bulet{"play_dont_waste_bulet"};
// To a freshly cloned golden bullet: where the round struck, then the soldier (or vehicle) struck.
inline constexpr sl::Message<sl::Vec3> set_final_target{"set_final_target"};
inline constexpr sl::Message<sl::SceneObject*> set_final_gb{"set_final_gb"};
}  // namespace msg

// The golden-bullet kill camera and the player's damage.
namespace msg {
// To the golden-bullet template's own behaviours.
inline constexpr sl::Message<> play_fire_sound{"play_fire_sound"};
inline constexpr sl::Message<> play_moving_sound{"play_moving_sound"};
inline constexpr sl::Message<> play_hit_sound{"play_hit_sound"};
inline constexpr sl::Message<> start_moving{"start_moving"};
inline constexpr sl::Message<> fade_out{"fade_out"};
// To the kill camera: the bullet it should keep looking at on the way back.
inline constexpr sl::Message<sl::SceneObject*> start_backing{"start_backing"};
// To the cue player (tag "interactive_sound").
inline constexpr sl::Message<> play_golden_shot{"play_golden_shot"};
// To the main camera's effect player at the player's death.
inline constexpr sl::Message<> play_player_killed_sound{"play_player_killed_sound"};
// To the player rig: the scripted death when a creature reaches the player.
inline constexpr sl::Message<> kill_the_player{"kill_the_player"};
}  // namespace msg

namespace tags {
inline constexpr sl::Tag zoom_panel{"zoom_panel"};  // the scope overlay, hidden during the kill camera
}  // namespace tags
