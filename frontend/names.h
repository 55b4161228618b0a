#pragma once
// The front-end's designed names: messages its behaviours receive, its tags and scene names, and
// every settings-store key of the game with its type and meaning (the store's one table of keys).
// Identifiers are the designed spellings wherever the spelling is a valid identifier.
#include <string>
#include <string_view>

#include "engine/core/names.h"
#include "engine/settings/setting_key.h"

namespace sl {
class SceneObject;
}

namespace msg {
// To the HUD (InGameGUI).
inline constexpr sl::Message<bool> game_is_ended{"game_is_ended"};  // true = won; from GameManager
inline constexpr sl::Message<int> health_changes{"health_changes"};  // the player's damage so far
inline constexpr sl::Message<int> bullet_count_update{"bullet_count_update"};  // rounds left in the clip
inline constexpr sl::Message<> update_soldier_killed{"update_soldier_killed"};
// To the voice and cue player (tag "interactive_sound").
inline constexpr sl::Message<> play_wave_sound{"play_wave_sound"};
inline constexpr sl::Message<> play_zoom_in{"play_zoom_in"};
inline constexpr sl::Message<> play_zoom_out{"play_zoom_out"};
inline constexpr sl::Message<> play_head_shot{"play_head_shot"};
inline constexpr sl::Message<> play_kill_them_all{"play_kill_them_all"};
inline constexpr sl::Message<> play_mission_accomplished{"play_mission_accomplished"};
inline constexpr sl::Message<> play_generic_mission_fail{"play_generic_mission_fail"};
inline constexpr sl::Message<> play_success{"play_success"};
inline constexpr sl::Message<> play_fail{"play_fail"};
// To the main camera's click player.
inline constexpr sl::Message<> Click{"Click"};
inline constexpr sl::Message<> play_click_sound{"play_click_sound"};
inline constexpr sl::Message<> zoom_slider{"zoom_slider"};
inline constexpr sl::Message<> play_request_air_strike{"play_request_air_strike"};
// To the loading screen.
inline constexpr sl::Message<std::string> start_loading{"start_loading"};  // the scene to load
inline constexpr sl::Message<> start_loading_loaded{"start_loading_loaded"};  // reload the active scene
// To the store panels: the panel to go back to.
inline constexpr sl::Message<sl::SceneObject*> set_prev_panel{"set_prev_panel"};
inline constexpr sl::Message<> ok_pressed{"ok_pressed"};  // the not-enough-coins notice closes
inline constexpr sl::Message<> back_pressed{"back_pressed"};
inline constexpr sl::Message<> show_total_coins{"show_total_coins"};
inline constexpr sl::Message<> set_game_data_values{"set_game_data_values"};  // the selected rifle changed
inline constexpr sl::Message<> show{"show"};  // a count display shows its value again
// To the main camera's click player: a locked level was tapped.
inline constexpr sl::Message<> PlayLockSound{"PlayLockSound"};
// To the rocket launcher (tag "gun") after rockets are bought in a mission.
inline constexpr sl::Message<> update_rocket{"update_rocket"};
// To the HUD when the item store closes in a mission.
inline constexpr sl::Message<> ShowIngameObjects{"ShowIngameObjects"};
inline constexpr sl::Message<> Hide_Banner{"Hide_Banner"};
// To the banner (tag "custom_banner") when a panel changes.
inline constexpr sl::Message<> screen_change{"screen_change"};
// To the mission's music (tag "ingame_music"): 1 = playing, 2 = before the start.
inline constexpr sl::Message<int> change_music{"change_music"};
// To the tutorial manager (tag "tut_manager") at the start tap of the first mission.
inline constexpr sl::Message<> custom_start{"custom_start"};
}  // namespace msg

namespace tags {
inline constexpr sl::Tag ingamegui{"ingamegui"};  // the HUD object: InGameGUI and GameManager
inline constexpr sl::Tag interactive_sound{"interactive_sound"};  // the voice and cue player
inline constexpr sl::Tag ingame_music{"ingame_music"};
inline constexpr sl::Tag ads_obj{"ads_obj"};  // the cross-promotion catalogue object
inline constexpr sl::Tag tut_manager{"tut_manager"};
inline constexpr sl::Tag store{"store"};  // the item store panel
inline constexpr sl::Tag nec{"nec"};  // the not-enough-coins notice
inline constexpr sl::Tag gun{"gun"};  // the rocket launcher
inline constexpr sl::Tag custom_banner{"custom_banner"};
}  // namespace tags

namespace scenes {
inline constexpr sl::SceneName preloading{"preloading"};  // the first scene: writes the first-run defaults
inline constexpr sl::SceneName main_menu{"main_menu"};
inline constexpr sl::SceneName gameplay{"1"};  // the one gameplay scene; levels are environments in it
}  // namespace scenes

// Every settings key. An absent key reads as the store's default (0, 0.0, ""); first-run values
// belong to the writers the design names.
namespace keys {
// Progress and economy.
inline constexpr sl::SettingKey<int> total_coins{"total_coins", "the player's coins"};
inline constexpr sl::SettingKey<int> levels_unlocked{"levels_unlocked", "highest playable level number"};
inline constexpr sl::SettingKey<int> weapon_sel_1{"weapon_sel_1", "number of the selected rifle, from 1"};
// 1 = rifle n is owned.
inline sl::BuiltSettingKey<int> weapons_unlocked(int n) { return {"weapons_unlocked_" + std::to_string(n)}; }
// Upgrade levels of rifle n's clip size, damage and zoom (1 up to the row's final value).
inline sl::BuiltSettingKey<int> weapon_clipsize(int n) { return {"weapon_" + std::to_string(n) + "_clipsize"}; }
inline sl::BuiltSettingKey<int> weapon_damage(int n) { return {"weapon_" + std::to_string(n) + "_damage"}; }
inline sl::BuiltSettingKey<int> weapon_zoom(int n) { return {"weapon_" + std::to_string(n) + "_zoom"}; }
// Consumables.
inline constexpr sl::SettingKey<int> air_strike_count{"air_strike_count", "air strikes owned"};
inline constexpr sl::SettingKey<int> medic_pack_count{"medic_pack_count", "medic kits owned"};
inline constexpr sl::SettingKey<int> autoshoot_count{"autoshoot_count", "auto-shots owned"};
inline constexpr sl::SettingKey<int> shield_count{"shield_count", "shields owned"};
inline constexpr sl::SettingKey<int> rocket_count{"rocket_count", "rockets owned"};
inline constexpr sl::SettingKey<int> saved_missiles{"saved_missiles", "missiles carried between missions"};
// Tutorial.
inline constexpr sl::SettingKey<int> is_tut_running{"is_tut_running", "1 = the first-mission tutorial is still due"};
// Options.
inline constexpr sl::SettingKey<float> sen_value{"sen_value", "aim sensitivity, 0.1 to 2"};
inline constexpr sl::SettingKey<float> sound_value{"sound_value", "effects volume, 0 to 1"};
inline constexpr sl::SettingKey<float> music_value{"music_value", "music volume, 0 to 1"};
inline constexpr sl::SettingKey<float> MusicVolume{"MusicVolume", "music volume of the rail framework's audio control"};
inline constexpr sl::SettingKey<float> SoundVolume{"SoundVolume", "sound volume of the rail framework's audio control"};
inline constexpr sl::SettingKey<std::string> Music{"Music", "yes or no: music icon of the on/off switch"};
inline constexpr sl::SettingKey<std::string> Sound{"Sound", "yes or no: sound icon of the on/off switch"};
inline constexpr sl::SettingKey<float> SavedPos{"SavedPos", "starting x of the level selection panel"};
// Rating, sharing, language. (The ad package's consent keys are the engine's: engine/platform/ads.h.)
inline constexpr sl::SettingKey<int> yes_no_rate_us{"yes_no_rate_us", "-1 = not asked yet, 1 = wants to rate, 0 = declined"};
inline constexpr sl::SettingKey<int> rate_us_pressed{"rate_us_pressed", "1 = rating page opened from the result screen"};
inline constexpr sl::SettingKey<int> share_us_propmt{"share_us_propmt", "1 = the player shared"};
inline constexpr sl::SettingKey<int> language_selected{"language_selected", "index of the selected language file"};
inline constexpr sl::SettingKey<std::string> which_country{"which_country", "country of the device's network address"};
inline constexpr sl::SettingKey<int> dev_rel{"dev_rel", "whether the release date has passed"};
// Analytics counters.
inline constexpr sl::SettingKey<int> level_start_count{"level_start_count", "next level whose first start is reported"};
// Number of the next failure of level n (1 to 5).
inline sl::BuiltSettingKey<int> level_fail_count(int n) { return {"level_no_" + std::to_string(n) + "_fail_count"}; }
inline constexpr sl::SettingKey<int> Home_ad_count{"Home_ad_count", "number of the next own interstitial shown"};
inline constexpr sl::SettingKey<int> Reward_ad_count{"Reward_ad_count", "number of the next rewarded video shown"};
// Written and never read by the game.
inline constexpr sl::SettingKey<float> fake_loading_time_factor{"fake_loading_time_factor", "unused loading factor"};
inline constexpr sl::SettingKey<float> level_end_total_fps{"level_end_total_fps", "unused frame rate"};
inline constexpr sl::SettingKey<int> grenade_count{"grenade_count", "unused grenade count"};
inline constexpr sl::SettingKey<int> tut{"tut", "unused tutorial flag"};
inline constexpr sl::SettingKey<int> consent{"consent", "unused consent marker"};
inline constexpr sl::SettingKey<int> consent_taken_or_not{"consent_taken_or_not", "unused consent marker"};
inline constexpr sl::SettingKey<int> armour_selected{"armour_selected", "unused armour choice"};
inline constexpr sl::SettingKey<int> armour_equipped{"armour_equipped", "unused armour flag"};
inline constexpr sl::SettingKey<int> video_watched{"video_watched", "unused rewarded-video marker"};
// Read and never written by the game.
// The best score of a scene; read by the mission controller at start.
inline sl::BuiltSettingKey<int> HighScore(std::string_view scene) { return {std::string(scene) + "HighScore"}; }
inline constexpr sl::SettingKey<int> Tutorials{"Tutorials", "read by the helicopter"};
}  // namespace keys
