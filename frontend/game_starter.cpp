/*
 * Builds the chosen level and holds the mission until the start message arrives. awake clones the
 * environment and may swap the player rig, on_enable finds the HUD and freezes the clock, and
 * start hides the objects that belong to the running mission. start_the_game undoes the freeze,
 * shows those objects, wakes the HUD and tutorial, and disables this component. The flag
 * once_called makes that last step happen a single time.
 */
#include "frontend/game_starter.h"

#include "actors/GameManager.h"
#include "actors/array_start_pos.h"
#include "actors/names.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "engine/settings/settings_store.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"
#include "mission/names.h"

SL_REGISTER(game_starter)

bool game_starter::toggle = false;

void game_starter::reflect(sl::TypeBuilder<game_starter>& t) {
  t.field("env_array", &game_starter::env_array);
  t.field("env_array_pos", &game_starter::env_array_pos);
  t.field("prefabs_enemy_objs", &game_starter::prefabs_enemy_objs);
  t.field("civilians", &game_starter::civilians);
  t.field("cut_scene_player", &game_starter::cut_scene_player);
  t.field("start_panel", &game_starter::start_panel);
  t.field("start_objs", &game_starter::start_objs);
  t.field("TUT", &game_starter::TUT);
  t.field("play_it_is", &game_starter::play_it_is);
  t.field("scene_rig_objs", &game_starter::scene_rig_objs);
  t.field("level_rig_objs", &game_starter::level_rig_objs);
  t.field("level_no", &game_starter::level_no);
  t.field("gui_script", &game_starter::gui_script);
  t.field("is_game_started", &game_starter::is_game_started);
  t.field("once_called", &game_starter::once_called);
  t.static_field("toggle", &game_starter::toggle);
  t.message("start_the_game", &game_starter::start_the_game);
}

void game_starter::awake() {
  // With play_it_is set nothing is cloned, no rig is swapped and GameManager::level_no stays as it
  // was.
  if (!play_it_is) clone_environment();
}

void game_starter::clone_environment() {
  level_no = GameManager::level_no;
  // Entry 0 of the level lists is unused, so an unset level number becomes level 1.
  if (level_no == 0) level_no = 1;
  // With six entries levels 1 to 5 are valid; a level of 7, or a negative one, falls back to 1.
  if (level_no < 0 || size_t(level_no) >= env_array.size()) {
    sl::log::info("level number is greater than what we have made");
    level_no = 1;
  }
  // Written back so that code reading the global level number sees the level really built, not the
  // one asked for.
  GameManager::level_no = level_no;
  // Checked again because the fallback to 1 can itself miss when the list has fewer than two
  // entries, and because a slot in range may be empty.
  if (size_t(level_no) >= env_array.size() || !env_array[size_t(level_no)]) {
    sl::log::errorf("no environment for level {}", level_no);
    return;
  }
  const sl::SceneObject& environment = *env_array[size_t(level_no)];
  sl::Vec3 position{0, 0, 0};
  sl::Quat rotation{};
  if (size_t(level_no) < env_array_pos.size() && env_array_pos[size_t(level_no)]) {
    position = env_array_pos[size_t(level_no)]->transform().position();
    rotation = env_array_pos[size_t(level_no)]->transform().rotation();
  } else {
    sl::log::warnf("no placement for level {}; its environment is placed at the origin", level_no);
  }
  sl::SceneObject* clone = instantiate(environment, position, rotation);
  if (!clone) return;
  auto* record = clone->get_component<array_start_pos>();
  // The record is what receives the enemy and civilian templates and names the level's rig, so
  // without it the clone stays but neither step happens.
  if (!record) {
    sl::log::errorf("the environment of level {} carries no array_start_pos", level_no);
    return;
  }
  // Fresh lists: the record must not share the starter's.
  record->take_templates(prefabs_enemy_objs, civilians, cut_scene_player);
  // A level without a rig of its own keeps the scene's rig, and the two HUD object lists are left
  // as they are.
  if (record->player_rig) swap_player_rig(*record);
}

// The level brings its own rig: the scene's rig goes before it wakes (switched off now, removed
// at the end of the frame), so only the level's rig answers to the tag "Player".
void game_starter::swap_player_rig(const array_start_pos& record) {
  for (sl::SceneObject* rig : find_all_with_tag(tags::Player)) {
    if (rig->transform().parent()) continue;  // a tagged part of something else
    rig->set_active(false);
    destroy(*rig);
  }
  // The HUD's scope button and briefing belong to the scene's rig; the level's rig brings its own.
  for (auto& o : scene_rig_objs)
    if (o) o->set_active(false);
  for (auto& o : level_rig_objs)
    if (o) o->set_active(true);
  // The new rig stands at the level's player_spot, or at the record's own transform when no spot
  // is given.
  const sl::Transform& spot = record.player_spot ? record.player_spot->transform() : record.transform();
  if (!instantiate(*record.player_rig, spot.position(), spot.rotation()))
    sl::log::errorf("the player rig of level {} could not be cloned", level_no);
}

void game_starter::on_enable() {
  if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) gui_script = hud->get_component<InGameGUI>();
  // Once started, a re-enabled starter must not put the HUD back before a start that can never come.
  if (once_called) return;
  if (gui_script) gui_script->Mode = -1;
  // The clock request is made once even if the component is switched off and on before the start
  // tap; start_the_game makes the one matching release.
  if (!froze_once_) {
    froze_once_ = true;
    world().clock().request(sl::ClockRequest::start, 0);
  }
}

void game_starter::start() {
  // A second try, for a HUD that could not be found yet when on_enable ran.
  if (!gui_script)
    if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) gui_script = hud->get_component<InGameGUI>();
  if (gui_script) gui_script->Mode = -1;
  for (auto& o : start_objs)
    if (o) o->set_active(false);
  // Later: the banner shows.
  if (toggle) {
    toggle = false;
    // Later: the app's own interstitial shows at every second mission start.
  } else {
    toggle = true;
  }
  if (gui_script) gui_script->StartMusicClick(2);
}

void game_starter::start_the_game() {
  // A repeated start message ends here; otherwise the HUD routine, the messages and the music
  // change would all run again.
  if (once_called) return;
  once_called = true;
  is_game_started = true;
  world().clock().release(sl::ClockRequest::start);
  if (settings() && settings()->get_int(keys::is_tut_running, 0) == 1) {
    // The tutorial is held back on cut-scene levels. A missing environment or record counts as an
    // ordinary level, so the tutorial is enabled.
    sl::SceneObject* env = find_with_tag(tags::env);
    auto* record = env ? env->get_component<array_start_pos>() : nullptr;
    if (gui_script && !(record && record->is_cut_scene_level)) gui_script->enable_tut();
  }
  if (gui_script) {
    // Ends the waiting state: Mode has been -1 since on_enable.
    gui_script->Mode = 0;
    gui_script->StartMusicClick(1);
  }
  // Later: the banner hides.
  if (sl::SceneObject* tut = find_with_tag(tags::tut_manager)) world().send_message(*tut, msg::custom_start);
  else sl::log::info("tut_manager not found");
  if (gui_script) gui_script->start_routine("permit_to_fire");
  // The upper end of range is excluded, so it yields 0 or 1: level 1 sends the message at every
  // start, other levels at about half of them.
  if (sl::SceneObject* sound = find_with_tag(tags::interactive_sound))
    if (random().range(0, 2) == 0 || level_no == 1) world().send_message(*sound, msg::play_kill_them_all);
  for (auto& o : start_objs)
    if (o) o->set_active(true);
  if (start_panel) start_panel->set_active(false);
  // Should something enable the component again, once_called makes on_enable return before it
  // touches Mode or the clock.
  set_enabled(false);
  if (sl::Camera* cam = sl::Camera::main(world())) world().send_message(cam->object(), msg::play_click_sound);
}
