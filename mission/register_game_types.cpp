/*
 * Puts the game's component types into the engine's type registry, one sl::register_type call per
 * type, then checks that the registered types have their bases there too. The function is a flat
 * list with no branch until that check, and it keeps no state of its own: what it changes is the
 * registry it shares with the engine. The engine's types must be in that registry by the time the
 * check runs, or the process ends. A component needs its header among the includes as well as its
 * line in the list.
 */
#include "mission/register_game_types.h"

#include <cstdlib>

// The rail framework's hittables, enemies, projectiles and small behaviours.
#include "actors/AMBAreaOfEffect.h"
#include "actors/AMBAttackType.h"
#include "actors/AMBDestroyable.h"
#include "actors/AMBEnemy.h"
#include "actors/AMBEnemyPath.h"
#include "actors/AMBFlier.h"
#include "actors/AMBHittable.h"
#include "actors/AMBProjectile.h"
#include "mission/AMBAnimateUI.h"
#include "mission/AMBAudioControl.h"
#include "mission/AMBCameraShake.h"
#include "mission/AMBGlobalMusic.h"
#include "mission/AMBLoadLevel.h"
#include "mission/AMBLookAt.h"
#include "mission/AMBPlaySound.h"
#include "mission/AMBRemoveAfterTime.h"
#include "mission/AMBSelectButton.h"
#include "mission/AMBSlowMotion.h"
#include "mission/AMBThrow.h"
#include "actors/GameManager.h"
#include "actors/array_start_pos.h"
#include "actors/destroy_after.h"
#include "actors/enemy_attacking_1.h"
#include "actors/enemy_damage.h"
#include "actors/head_aim.h"
// actors/: waves, vehicle weapons and firing positions
#include "actors/class_of_trans.h"
#include "actors/dest_positions.h"
#include "actors/enemy_bullet_mover.h"
#include "actors/enemy_movement1.h"
#include "actors/enemy_spawner.h"
#include "actors/enemy_weapon_controller.h"
#include "actors/position_distributor.h"
#include "actors/target_properties.h"
#include "demo/sandbox_spinner.h"
#include "demo/sandbox_walker.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "frontend/Ads_Count_Analytics.h"
#include "frontend/AudioPause.h"
#include "frontend/GameManager1.h"
#include "frontend/InGameGUI.h"
#include "frontend/Langauge_Changer_UI_Text.h"
#include "frontend/Language_Changer_Manager.h"
#include "frontend/LevelSelectionScroll.h"
#include "frontend/Level_Fail_Analytics.h"
#include "frontend/Share.h"
#include "frontend/clip_size_controller.h"
#include "frontend/curveMove.h"
#include "frontend/equip_weapon_buttons.h"
#include "frontend/fake_loading.h"
#include "frontend/game_data.h"
#include "frontend/game_starter.h"
#include "frontend/guns.h"
#include "frontend/ingame_music.h"
#include "frontend/interactive_sound_player.h"
#include "frontend/inventory.h"
#include "frontend/language_texts.h"
#include "frontend/level_Start_analytics.h"
#include "frontend/level_complete_analytics.h"
#include "frontend/level_complete_check.h"
#include "frontend/level_selection_locking.h"
#include "frontend/loading_text.h"
#include "frontend/main_menu_1.h"
#include "frontend/music_senstivity_value.h"
#include "frontend/nec_selection.h"
#include "frontend/play_fx.h"
#include "frontend/play_fxx.h"
#include "frontend/popup_scaling.h"
#include "frontend/preloadingscene.h"
#include "frontend/purchase_meta.h"
#include "frontend/rate_us_check.h"
#include "frontend/rate_us_panel.h"
#include "frontend/reward_video_interface.h"
#include "frontend/sensitivity_value.h"
#include "frontend/show_values.h"
#include "frontend/slider_sound.h"
#include "frontend/sound_senstivity_value.h"
#include "frontend/sprite_switch.h"
#include "frontend/store_item_open.h"
#include "frontend/store_selection.h"
#include "frontend/turn_phone_notice.h"
#include "frontend/tutorials.h"
#include "frontend/weapon_selection.h"
#include "frontend/weapons_upgrade.h"
#include "mission/AMBBulletHole.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPickup.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "mission/AMBWaypointArrow.h"
#include "mission/AMBWeapon.h"
#include "mission/hit_marker.h"
#include "mission/scenery_hit.h"
// mission/: cover and enemy focus
#include "mission/FocusOnEnemy.h"
#include "promo/links.h"
#include "weapons/ContinuesZoomPressed.h"
#include "weapons/ammo_created.h"
#include "weapons/auto_shoot.h"
// The sniper rifle stack.
#include "weapons/FPSController.h"
#include "weapons/FPSInputController.h"
#include "weapons/Gun.h"
#include "weapons/GunHanddle.h"
#include "weapons/MouseLook.h"
#include "weapons/ScopeAnimController.h"
#include "weapons/ZoomInOut.h"
#include "weapons/bullet_manager.h"
#include "weapons/clip_size_manager.h"
#include "weapons/continous_clicked.h"
#include "weapons/fade_in_out.h"
#include "weapons/goBack_to_player.h"
#include "weapons/golden_bullet_setter.h"
#include "weapons/golden_bullet_sounds.h"
#include "weapons/golden_bullet_starter.h"
#include "weapons/golden_effect_controller.h"
#include "weapons/golden_effect_controller_xray.h"
#include "weapons/player_bullet_mover.h"
#include "weapons/player_damage_controller.h"
#include "weapons/simple_bullet_mover.h"
// Civilians, birds, explosive barrels and the mesh switch.
#include "actors/Civilian.h"
#include "actors/bird_movement_1.h"
#include "actors/enemy_effect_controller.h"
#include "actors/fade_in_image.h"
#include "actors/force_to_rigidbody.h"
#include "actors/look_at_player.h"
#include "actors/on_barrel_explode.h"
#include "mission/HideMesh.h"

// Every component type of the game folders, by folder; scene and template files name them.
void register_game_types() {
  // mission/
  sl::register_type<Ambush::AMBGameController>();
  // The Ambush:: prefix is needed because this function sits at global scope. It need not be part
  // of the registered name: hit_marker.cpp pairs the class Ambush::hit_marker with the plain name
  // hit_marker.
  sl::register_type<Ambush::AMBBulletHole>();
  sl::register_type<Ambush::AMBPickup>();
  // Only the type is given here. Its fields are declared in its own reflect(), for this one
  // show_time and shown_for, so a field added there needs no change to this list.
  sl::register_type<Ambush::hit_marker>();
  sl::register_type<Ambush::AMBPlayer>();
  sl::register_type<Ambush::AMBWaypoint>();
  sl::register_type<Ambush::AMBWaypointArrow>();
  sl::register_type<Ambush::AMBWeapon>();
  // Unlike its neighbours, this class is in the global namespace. It also derives from
  // Ambush::HitAnswer, but its SL_COMPONENT line names only sl::Behaviour, so that is its base as
  // a component.
  sl::register_type<scenery_hit>();
  // mission/: cover and enemy focus
  sl::register_type<Ambush::FocusOnEnemy>();
  // weapons/
  sl::register_type<ContinuesZoomPressed>();
  // The weapons/ types are global classes, so their names share one scope with the other global
  // types here. Two headers that defined the same global class name could not both be included in
  // this file.
  sl::register_type<ammo_created>();
  sl::register_type<auto_shoot>();
  // weapons/: the sniper rifle stack
  sl::register_type<FPSController>();
  sl::register_type<FPSInputController>();
  sl::register_type<Gun>();
  sl::register_type<GunHanddle>();
  sl::register_type<MouseLook>();
  sl::register_type<ScopeAnimController>();
  sl::register_type<ZoomInOut>();
  sl::register_type<bullet_manager>();
  sl::register_type<clip_size_manager>();
  // The spelling has to match the class exactly. Scene and template files name types too, so a
  // rename must reach them as well, unless the old name is kept through SL_REGISTER_AS, which
  // takes the class and the name separately.
  sl::register_type<continous_clicked>();
  // weapons/: the golden-bullet kill camera, the plain bullets and the player's damage
  sl::register_type<fade_in_out>();
  sl::register_type<goBack_to_player>();
  sl::register_type<golden_bullet_setter>();
  sl::register_type<golden_bullet_sounds>();
  sl::register_type<golden_bullet_starter>();
  sl::register_type<golden_effect_controller>();
  // A type of its own beside golden_effect_controller: the line above does not cover it.
  sl::register_type<golden_effect_controller_xray>();
  sl::register_type<player_bullet_mover>();
  sl::register_type<player_damage_controller>();
  sl::register_type<simple_bullet_mover>();
  // actors/
  sl::register_type<GameManager>();
  sl::register_type<array_start_pos>();
  // The shot's effect templates (muzzle flash, tracer and shell casing) count on this component to
  // remove their clones.
  sl::register_type<destroy_after>();
  sl::register_type<enemy_attacking_1>();
  sl::register_type<enemy_damage>();
  sl::register_type<head_aim>();
  // actors/: waves, vehicle weapons and firing positions
  sl::register_type<class_of_trans>();
  sl::register_type<dest_positions>();
  sl::register_type<enemy_bullet_mover>();
  sl::register_type<enemy_movement1>();
  sl::register_type<enemy_spawner>();
  sl::register_type<enemy_weapon_controller>();
  sl::register_type<position_distributor>();
  sl::register_type<target_properties>();
  // actors/ and mission/: civilians, birds, explosive barrels and the mesh switch
  sl::register_type<Civilian>();
  sl::register_type<bird_movement_1>();
  sl::register_type<enemy_effect_controller>();
  sl::register_type<fade_in_image>();
  sl::register_type<force_to_rigidbody>();
  sl::register_type<look_at_player>();
  sl::register_type<on_barrel_explode>();
  // Listed with the actors/ types of its group, but its header is in mission/.
  sl::register_type<HideMesh>();
  // frontend/
  sl::register_type<Ads_Count_Analytics>();
  sl::register_type<AudioPause>();
  // Not the same class as GameManager, which is listed with the actors/ types; the digit is all
  // that tells the two names apart.
  sl::register_type<GameManager1>();
  sl::register_type<InGameGUI>();
  sl::register_type<Level_Fail_Analytics>();
  sl::register_type<Share>();
  sl::register_type<game_data>();
  sl::register_type<game_starter>();
  sl::register_type<ingame_music>();
  sl::register_type<interactive_sound_player>();
  // Capitals count in these names: this one has a capital S, while level_complete_analytics is all
  // lower case and Level_Fail_Analytics has three capitals.
  sl::register_type<level_Start_analytics>();
  sl::register_type<level_complete_analytics>();
  sl::register_type<level_complete_check>();
  sl::register_type<loading_text>();
  sl::register_type<main_menu_1>();
  sl::register_type<play_fx>();
  // Not a repeat of the line above: play_fx and play_fxx are two classes with a header each, and
  // both lines are needed.
  sl::register_type<play_fxx>();
  sl::register_type<preloadingscene>();
  sl::register_type<reward_video_interface>();
  sl::register_type<slider_sound>();
  sl::register_type<tutorials>();
  // frontend/: weapon selection, upgrades and the item store
  sl::register_type<clip_size_controller>();
  sl::register_type<equip_weapon_buttons>();
  // Separate from the class Gun in weapons/, which has its own line in the rifle group.
  sl::register_type<guns>();
  sl::register_type<inventory>();
  sl::register_type<nec_selection>();
  sl::register_type<purchase_meta>();
  sl::register_type<show_values>();
  sl::register_type<store_item_open>();
  sl::register_type<store_selection>();
  sl::register_type<weapon_selection>();
  sl::register_type<weapons_upgrade>();
  // frontend/: preloading, menus, languages, settings and pop-ups
  sl::register_type<Langauge_Changer_UI_Text>();
  sl::register_type<Language_Changer_Manager>();
  sl::register_type<LevelSelectionScroll>();
  sl::register_type<curveMove>();
  sl::register_type<fake_loading>();
  sl::register_type<language_texts>();
  sl::register_type<level_selection_locking>();
  // The settings types use two spellings, "senstivity" here and in sound_senstivity_value but
  // "sensitivity" in sensitivity_value, so a text search for one spelling misses the other.
  sl::register_type<music_senstivity_value>();
  sl::register_type<popup_scaling>();
  sl::register_type<rate_us_check>();
  sl::register_type<rate_us_panel>();
  sl::register_type<sensitivity_value>();
  sl::register_type<sound_senstivity_value>();
  sl::register_type<sprite_switch>();
  sl::register_type<turn_phone_notice>();
  // promo/
  sl::register_type<links>();
  // No include carries this type's name. The only promo/ header included is links.h, so that
  // include matters to both lines of this group.
  sl::register_type<open_adv_games>();
  // demo/
  sl::register_type<demo::sandbox_spinner>();
  // The demo types are registered under no condition, in the same call as the game's own. Two
  // headers, sandbox_spinner.h and sandbox_walker.h, are included for the four of them.
  sl::register_type<demo::sandbox_listener>();
  sl::register_type<demo::sandbox_walker>();
  sl::register_type<demo::sandbox_prop_field>();
  // The rail framework: hittables, destructibles, enemies, projectiles and small behaviours.
  sl::register_type<Ambush::AMBHittable>();
  // A type may stand before or after its base in this list, because bases are looked for once,
  // after the last registration.
  sl::register_type<Ambush::AMBDestroyable>();
  sl::register_type<Ambush::AMBEnemy>();
  sl::register_type<Ambush::AMBAttackType>();
  sl::register_type<Ambush::AMBEnemyPath>();
  sl::register_type<Ambush::AMBFlier>();
  sl::register_type<Ambush::AMBProjectile>();
  sl::register_type<Ambush::AMBAreaOfEffect>();
  // From here to the end of the group the headers come from mission/; those of the types above,
  // from AMBHittable on, come from actors/.
  sl::register_type<Ambush::AMBSlowMotion>();
  sl::register_type<Ambush::AMBCameraShake>();
  sl::register_type<Ambush::AMBLoadLevel>();
  sl::register_type<Ambush::AMBAudioControl>();
  sl::register_type<Ambush::AMBAnimateUI>();
  sl::register_type<Ambush::AMBLookAt>();
  sl::register_type<Ambush::AMBThrow>();
  sl::register_type<Ambush::AMBPlaySound>();
  sl::register_type<Ambush::AMBRemoveAfterTime>();
  sl::register_type<Ambush::AMBSelectButton>();
  // New registrations belong above the check that follows. A type added below it would go in
  // without its base being looked for.
  sl::register_type<Ambush::AMBGlobalMusic>();
  // A game type whose engine base is not listed: register_engine_types() was not called first.
  if (auto missing = sl::TypeRegistry::get().missing_bases(); !missing.empty()) {
    // Every missing base is logged before the process stops, so one run shows the whole list. The
    // check looks at bases only: a type forgotten in the list above goes unreported here unless a
    // registered type derives from it.
    for (auto& m : missing) sl::log::errorf("register_game_types: {}", m);
    // Unlike an assert, this also stops builds that define NDEBUG. std::abort runs no destructors
    // or atexit handlers. Without sl::Behaviour in the registry, for example, hit_marker and
    // scenery_hit would have no base, and the program ends here instead of going on to load
    // scenes.
    std::abort();
  }
}
