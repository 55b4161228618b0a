#include "frontend/InGameGUI.h"

#include <string>

#include "actors/GameManager.h"
#include "actors/enemy_attacking_1.h"
#include "actors/names.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "frontend/game_starter.h"
#include "frontend/names.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/names.h"
#include "weapons/ContinuesZoomPressed.h"

SL_REGISTER(InGameGUI)

void InGameGUI::reflect(sl::TypeBuilder<InGameGUI>& t) {
  t.field("Mode", &InGameGUI::Mode);
  t.field("player_health", &InGameGUI::player_health);
  t.field("shield_value", &InGameGUI::shield_value);
  t.field("total_air_strikes", &InGameGUI::total_air_strikes);
  t.field("total_medic_packs", &InGameGUI::total_medic_packs);
  t.field("total_shields", &InGameGUI::total_shields);
  t.field("total_autoshoot", &InGameGUI::total_autoshoot);
  t.field("level_no", &InGameGUI::level_no);
  t.field("can_fire", &InGameGUI::can_fire);
  t.field("total_level_rockets", &InGameGUI::total_level_rockets);
  t.field("rocket_remaining", &InGameGUI::rocket_remaining);
  t.field("last_saved_missile_count", &InGameGUI::last_saved_missile_count);
  t.field("rocket_launcher_obj", &InGameGUI::rocket_launcher_obj);
  t.field("should_show_crosshair", &InGameGUI::should_show_crosshair);
  t.field("red_cross_hair", &InGameGUI::red_cross_hair);
  t.field("gameControllerScript", &InGameGUI::gameControllerScript);
  t.field("music_script", &InGameGUI::music_script);
  t.field("StarterScript", &InGameGUI::StarterScript);
  t.field("store_controller", &InGameGUI::store_controller);
  t.field("ingame_penel", &InGameGUI::ingame_penel);
  t.field("pause_panel", &InGameGUI::pause_panel);
  t.field("scrath_panel", &InGameGUI::scrath_panel);
  t.field("store_panel", &InGameGUI::store_panel);
  t.field("loading_obj", &InGameGUI::loading_obj);
  t.field("tut_panel", &InGameGUI::tut_panel);
  t.field("slowmo_button", &InGameGUI::slowmo_button);
  t.field("zoom_btn", &InGameGUI::zoom_btn);
  t.field("headshot_obj", &InGameGUI::headshot_obj);
  t.field("misslife_obj", &InGameGUI::misslife_obj);
  t.field("cross_obj", &InGameGUI::cross_obj);
  t.field("medi_kit_count", &InGameGUI::medi_kit_count);
  t.field("autoshoot_count", &InGameGUI::autoshoot_count);
  t.field("clipsize_count", &InGameGUI::clipsize_count);
  t.field("health_value_count", &InGameGUI::health_value_count);
  t.field("kills_count", &InGameGUI::kills_count);
  t.field("soldier_killed", &InGameGUI::soldier_killed);
  t.field("is_game_ended", &InGameGUI::is_game_ended);
  t.field("game_status", &InGameGUI::game_status);
  t.field("total_coins", &InGameGUI::total_coins);
  t.field("level_success_panel", &InGameGUI::level_success_panel);
  t.field("level_fail_panel", &InGameGUI::level_fail_panel);
  t.field("rate_us_check_panel", &InGameGUI::rate_us_check_panel);
  t.field("rate_us_panel", &InGameGUI::rate_us_panel);
  t.field("share_us_panel", &InGameGUI::share_us_panel);
  t.field("share_added_coins", &InGameGUI::share_added_coins);
  t.field("doubled_panel", &InGameGUI::doubled_panel);
  t.field("game_end_total_coins", &InGameGUI::game_end_total_coins);
  t.field("game_end_accuracy_count", &InGameGUI::game_end_accuracy_count);
  t.field("game_end_enimies_killed_count", &InGameGUI::game_end_enimies_killed_count);
  t.field("headshot_count", &InGameGUI::headshot_count);
  t.field("double_coins_text", &InGameGUI::double_coins_text);

  t.message("bullet_count_update", &InGameGUI::bullet_count_update);
  t.message("health_changes", &InGameGUI::health_changes);
  t.message("update_soldier_killed", &InGameGUI::update_soldier_killed);
  t.message("change_health", &InGameGUI::change_health);
  t.message("DoShoot", &InGameGUI::DoShoot);
  t.message("off_zoom", &InGameGUI::off_zoom);
  t.message("paused_btn_pressed", &InGameGUI::paused_btn_pressed);
  t.message("resume_pressed", &InGameGUI::resume_pressed);
  t.message("restart_btn_pressed", &InGameGUI::restart_btn_pressed);
  t.message("home_btn_pressed", &InGameGUI::home_btn_pressed);
  t.message("air_strike_pressed", &InGameGUI::air_strike_pressed);
  t.message("medi_kit_pressed", &InGameGUI::medi_kit_pressed);
  t.message("autoshoot_pressed", &InGameGUI::autoshoot_pressed);
  t.message("use_slowmo", &InGameGUI::use_slowmo);
  t.message("do_headshot_things", &InGameGUI::do_headshot_things);
  t.message("show_miss_life", &InGameGUI::show_miss_life);
  t.message("StartMusicClick", &InGameGUI::StartMusicClick);
  t.message("enable_tut", &InGameGUI::enable_tut);
  t.message("game_is_ended", &InGameGUI::game_is_ended);
  t.message("calculate_scores", &InGameGUI::calculate_scores);
  t.message("make_game_end_mode", &InGameGUI::make_game_end_mode);
  t.message("oprn_rate_check", &InGameGUI::oprn_rate_check);
  t.message("check_is_heyzap_avail", &InGameGUI::check_is_heyzap_avail);
  t.message("yes_or_no", &InGameGUI::yes_or_no);
  t.message("next_button_pressed", &InGameGUI::next_button_pressed);
  t.message("buy_button_pressed", &InGameGUI::buy_button_pressed);
  t.message("share_game", &InGameGUI::share_game);
  t.message("simple_share", &InGameGUI::simple_share);
  t.message("share_close_btn", &InGameGUI::share_close_btn);
  t.message("ok_pressed_share_added_coins", &InGameGUI::ok_pressed_share_added_coins);
  t.message("ok_pressed_doubled", &InGameGUI::ok_pressed_doubled);
  t.message("reward_video_add_coins", &InGameGUI::reward_video_add_coins);
  t.routine("permit_to_fire", &InGameGUI::permit_to_fire);
  t.routine("restore_speed", &InGameGUI::restore_speed);
  t.routine("DoCrossWork", &InGameGUI::DoCrossWork);
  t.routine("hide_headshot", &InGameGUI::hide_headshot);
}

namespace {
void set_active(const sl::Ref<sl::SceneObject>& o, bool on) {
  if (o) o->set_active(on);
}
}  // namespace

// ---- creation and first frame

void InGameGUI::awake() {
  enemy_attacking_1::escaped = false;
  Mode = 0;
  GameManager::game_over = false;
  player_health = 100;
  // The phone keeps its screen on and stays landscape; the desktop window already does.
  if (sl::SceneObject* music = find_with_tag(tags::ingame_music)) music_script = music;
}

void InGameGUI::start() {
  if (!gameControllerScript)
    if (sl::SceneObject* env = find_with_tag(tags::env)) gameControllerScript = env->get_component<Ambush::AMBGameController>();
  if (!StarterScript) StarterScript = world().find_component<game_starter>();
  level_no = GameManager::level_no;
  // Later: total_level_rockets = enemy_spawner.max_rockets once the wave spawner keeps it.
  last_saved_missile_count = settings() ? settings()->get_int(keys::saved_missiles, 0) : 0;
  can_fire = false;
  red_cross_hair = false;
  if (settings() && !settings()->has_key(keys::video_watched)) settings()->set_int(keys::video_watched, 0);
  health_changes(0);
}

void InGameGUI::update() {
  if (input().get_key_down("F") && is_playing()) DoShoot();
  // Escape is the pause key, and resumes from the pause.
  if (input().get_key_down("Escape")) {
    if (Mode == 0) paused_btn_pressed();
    else if (Mode == 1) resume_pressed();
  }
}

sl::Routine InGameGUI::permit_to_fire() {
  co_await sl::wait(0.3f);
  can_fire = true;
}

// ---- displays

void InGameGUI::bullet_count_update(int ammo) {
  if (clipsize_count) clipsize_count->text = std::to_string(ammo);
}

namespace {
Ambush::AMBPlayer* player_record(const sl::Behaviour& self) {
  if (sl::SceneObject* p = self.find_with_tag(tags::Player))
    if (auto* rec = p->get_component<Ambush::AMBPlayer>()) return rec;
  return self.world().find_component<Ambush::AMBPlayer>();
}
}  // namespace

void InGameGUI::update_soldier_killed() {
  soldier_killed = GameManager::soldier_killed;
  if (sl::Text* t = kills_count.get()) t->text = std::to_string(soldier_killed);
}

void InGameGUI::health_changes(int overall_damage) {
  // Without a player record the HUD counts from a full 100.
  int current = 100;
  int maximum = 100;
  if (Ambush::AMBPlayer* rec = player_record(*this)) {
    current = rec->health;
    // The record learns its maximum on its own first frame; until then its health is the maximum.
    maximum = rec->healthMax > 0 ? rec->healthMax : rec->health;
  }
  const int h = current - overall_damage;
  if (health_value_count) health_value_count->set_fill_amount(maximum > 0 ? float(h) / float(maximum) : 0.0f);
  shield_value = 0;
  player_health = h;
  if (h > 100) {
    shield_value = h - 100;
    player_health = 100;
  }
  if (player_health < 0) player_health = 0;
}

void InGameGUI::change_health() {
  if (Ambush::AMBPlayer* rec = player_record(*this)) rec->refill_health();
  if (health_value_count) health_value_count->set_fill_amount(1);
}

void InGameGUI::set_items_gui_values(int air_strike_value, int medic_pack_value, int shield_count_value, int auto_shoot_value) {
  total_air_strikes = air_strike_value;
  total_medic_packs = medic_pack_value;
  total_shields = shield_count_value;
  total_autoshoot = auto_shoot_value;
  if (medi_kit_count) medi_kit_count->text = std::to_string(total_medic_packs);
  if (autoshoot_count) autoshoot_count->text = std::to_string(total_autoshoot);
}

// ---- fire and zoom

bool InGameGUI::is_playing() const { return Mode == 0 && time().time_scale > 0 && !is_mission_over(); }

bool InGameGUI::is_mission_over() const {
  // GameManager::game_over is set by the first verdict, 2.5 s before "game_is_ended" arrives.
  return is_game_ended || GameManager::game_over;
}

void InGameGUI::DoShoot() {
  // Every fire path comes here: no shot leaves before the start tap, in the pause or in the store.
  // The rifle needs no start permit (`can_fire` is the launcher's); the tap that pressed start or
  // resume is kept from firing where taps are read.
  if (!is_playing()) return;
  if (StarterScript && StarterScript->TUT) StarterScript->TUT->set_active(false);
  if (!gameControllerScript)
    if (sl::SceneObject* env = find_with_tag(tags::env)) gameControllerScript = env->get_component<Ambush::AMBGameController>();
  if (gameControllerScript) gameControllerScript->DoShoot();
  // Later: while the tutorial runs (tutorials::is_tut_running) the shot ends it.
}

void InGameGUI::off_zoom() {
  if (!zoom_btn) return;
  if (auto* zoom = zoom_btn->get_component<ContinuesZoomPressed>(); zoom && zoom->zoomIn) zoom->IsPressed();
}

// ---- pause menu

void InGameGUI::click_sound() const {
  // Later: the main camera's click player answers this.
  if (sl::Camera* cam = sl::Camera::main(world())) world().send_message(cam->object(), msg::play_click_sound);
}

void InGameGUI::paused_btn_pressed() {
  // Pausing before the start tap or over the result would let resume start a mission nobody started;
  // after the verdict there is nothing left to pause, and resume would hand play back.
  if ((Mode != 0 && Mode != 1) || is_mission_over()) return;
  // Later: the banner shows and an interstitial is requested.
  StartMusicClick(2);
  set_active(pause_panel, true);
  world().clock().request(sl::ClockRequest::pause, 0);
  Mode = 1;
  stop_routine("permit_to_fire");
  can_fire = false;
  click_sound();
}

void InGameGUI::resume_pressed() {
  if (Mode != 1) return;
  StartMusicClick(1);
  // Later: the banner hides.
  world().clock().release(sl::ClockRequest::pause);
  Mode = 0;
  set_active(pause_panel, false);
  start_routine("permit_to_fire");
  click_sound();
}

void InGameGUI::go_through_loading(std::string_view message, const std::string& scene) {
  // The holds of this scene (the pause) stay until the new scene is in: a load that fails leaves
  // the panel it started from frozen as it was, never a mission running under a menu.
  bool taken = false;
  if (loading_obj) {
    loading_obj->set_active(true);
    taken = scene.empty() ? world().send_message(*loading_obj, message) : world().send_message(*loading_obj, message, scene);
  }
  if (!taken) {
    // No loading screen to take it: switch at once rather than leave the button dead.
    sl::log::warnf("no loading screen answers \"{}\"; switching scene directly", message);
    world().clock().release_all();
    world().load_scene(scene.empty() ? world().active_scene() : scene);
  }
  click_sound();
}

void InGameGUI::restart_btn_pressed() { go_through_loading(msg::start_loading_loaded, ""); }

void InGameGUI::home_btn_pressed() { go_through_loading(msg::start_loading, scenes::main_menu); }

// ---- items and slow-down

void InGameGUI::open_store() {
  // Without a store panel there is nothing to open; hiding the HUD panel would strand the player.
  if (!store_panel) return;
  store_panel->set_active(true);
  if (ingame_penel) world().send_message(*store_panel, msg::set_prev_panel, ingame_penel.get());
  set_active(ingame_penel, false);
  StartMusicClick(2);
}

void InGameGUI::air_strike_pressed() {
  if (total_air_strikes <= 0) return open_store();
  // Later: the item controller's bombard_enemies().
  if (sl::Camera* cam = sl::Camera::main(world())) world().send_message(cam->object(), msg::play_request_air_strike);
}

void InGameGUI::medi_kit_pressed() {
  if (total_medic_packs <= 0) return open_store();
  // Later: the item controller's use_medic_kit().
}

void InGameGUI::autoshoot_pressed() {
  if (total_autoshoot <= 0) return open_store();
  // Later: the item controller's use_autoshoot().
}

void InGameGUI::use_slowmo() {
  if (!gameControllerScript)
    if (sl::SceneObject* env = find_with_tag(tags::env)) gameControllerScript = env->get_component<Ambush::AMBGameController>();
  if (!gameControllerScript) return;
  gameControllerScript->SlowEnemiesDown();
  set_active(slowmo_button, false);
  ++slowmo_running_;
  start_routine(restore_speed(), "restore_speed");
}

sl::Routine InGameGUI::restore_speed() {
  co_await sl::wait(10);
  if (gameControllerScript) gameControllerScript->RestoreEnemiesUp();
  // Each slow-down has its own restore; the button returns when the last one ends.
  if (slowmo_running_ > 0) --slowmo_running_;
  if (slowmo_running_ == 0) set_active(slowmo_button, true);
}

// ---- markers

void InGameGUI::do_headshot_things(sl::SceneObject* sound_player) {
  set_active(headshot_obj, true);
  // The notice is for this shot only; a later head shot shows it afresh.
  stop_routine("hide_headshot");
  start_routine(hide_headshot(), "hide_headshot");
  GameManager::headshot_count += 1;
  if (sound_player) world().send_message(*sound_player, msg::play_head_shot);
}

sl::Routine InGameGUI::hide_headshot() {
  co_await sl::wait(k_headshot_shown);
  set_active(headshot_obj, false);
}

void InGameGUI::place_cross(sl::SceneObject& target) {
  if (!cross_obj) return;
  sl::Camera* cam = sl::Camera::main(world());
  auto* rect = cross_obj->get_component<sl::RectTransform>();
  if (!cam || !rect) return;
  const sl::Vec3 p = cam->world_to_screen_point(target.transform().position());
  rect->set_position_from_screen({p.x, p.y});
}

void InGameGUI::show_miss_life(sl::SceneObject* focusPos) {
  set_active(misslife_obj, true);
  if (focusPos) place_cross(*focusPos);
  stop_routine("DoCrossWork");  // one marker follows one target
  start_routine(DoCrossWork(focusPos), "DoCrossWork");
}

sl::Routine InGameGUI::DoCrossWork(sl::Ref<sl::SceneObject> focusPos) {
  for (;;) {
    co_await sl::next_frame();
    if (focusPos) place_cross(*focusPos);
    if (!misslife_obj || !misslife_obj->active_self()) co_return;
  }
}

// ---- start and music

void InGameGUI::StartMusicClick(int i) {
  // Later: `ingame_music.change_music(i)`; the music player answers by name until then.
  if (music_script) world().send_message(*music_script, msg::change_music, i);
}

void InGameGUI::enable_tut() {
  // Later: the tutorial panel opens its first step.
}
