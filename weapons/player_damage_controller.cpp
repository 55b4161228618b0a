/*
 * Keeps the running damage total and gates hits through a timed window. make_damage() closes the
 * gate by clearing can_damage, adds the hit, reports the total and starts recover(), which waits
 * healed_time and opens the gate again; update() fades the overlay in between. Once is_player_dead
 * is set, later hits are dropped. The scripted death also goes through make_damage(), so both
 * kinds of death share one path.
 */
#include "weapons/player_damage_controller.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "actors/GameManager.h"
#include "actors/names.h"
#include "engine/anim/camera_shake.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "frontend/names.h"
#include "weapons/names.h"

SL_REGISTER(player_damage_controller)

namespace {
constexpr float k_scripted_blow = 1000;
constexpr float k_frozen_below = 0.1f;  // time scale under which the overlay is hidden
constexpr float k_fade = 0.05f;         // share of the overlay's alpha lost each frame
}  // namespace

void player_damage_controller::reflect(sl::TypeBuilder<player_damage_controller>& t) {
  t.field("overall_damage", &player_damage_controller::overall_damage);
  t.field("can_damage", &player_damage_controller::can_damage);
  t.field("is_player_dead", &player_damage_controller::is_player_dead);
  t.field("r", &player_damage_controller::r);
  t.field("g", &player_damage_controller::g);
  t.field("b", &player_damage_controller::b);
  t.field("healed_time", &player_damage_controller::healed_time);
  t.field("level_no", &player_damage_controller::level_no);
  t.field("gui_obj", &player_damage_controller::gui_obj);
  t.field("damage_shower_texture", &player_damage_controller::damage_shower_texture);
  t.field("scraths", &player_damage_controller::scraths);
  t.field("ingame_panel", &player_damage_controller::ingame_panel);
  t.message("make_damage", &player_damage_controller::make_damage);
  t.message("kill_the_player", &player_damage_controller::kill_the_player);
  t.message("use_medic_kit", &player_damage_controller::use_medic_kit);
  t.routine("recover", &player_damage_controller::recover);
  t.routine("scripted_death", &player_damage_controller::scripted_death);
}

void player_damage_controller::start() {
  can_damage = true;
  if (damage_shower_texture) {
    damage_shower_texture->set_enabled(false);
    r = damage_shower_texture->color.r;
    g = damage_shower_texture->color.g;
    b = damage_shower_texture->color.b;
  }
  gui_obj = find_with_tag(tags::ingamegui);
  level_no = GameManager::played_level();
  // Mission 1 gives 1.15 s and mission 10 gives 0.7 s; from mission 18 on the lower bound of 0.3 s
  // holds.
  healed_time = std::clamp(1.2f - 0.05f * float(level_no), 0.3f, 1.2f);
  show_damage();
}

void player_damage_controller::reset_overlay() {
  if (!damage_shower_texture) return;
  damage_shower_texture->set_enabled(false);
  // update() fades the alpha, so it goes back to 1 here for the next flash to start at full
  // strength.
  damage_shower_texture->color = {r, g, b, 1};
}

void player_damage_controller::make_damage(float current_damage) {
  if (!(std::isfinite(current_damage) && current_damage > 0)) {
    sl::log::warnf("{}: make_damage({}) refused: not a positive amount", world().path_of(object()), current_damage);
    return;
  }
  if (current_damage >= k_heavy_hit) {
    // A pending recover() is stopped before the heavy hit starts its own window; left running, it
    // would end that new window early. Within one window, a 5 followed by another 5 counts once,
    // while a 5 followed by a 12 adds up to 17.
    stop_routine("recover");
    can_damage = true;
    reset_overlay();
  }
  if (!can_damage || is_player_dead) return;
  can_damage = false;
  overall_damage += current_damage;
  if (overall_damage >= k_death_threshold) {
    is_player_dead = true;
    if (damage_shower_texture) damage_shower_texture->set_enabled(false);
    if (gui_obj) world().send_message(*gui_obj, msg::player_dead);
    if (sl::SceneObject* camera = find_with_tag(sl::k_main_camera_tag)) world().send_message(*camera, msg::play_player_killed_sound);
  }
  if (damage_shower_texture) {
    damage_shower_texture->set_enabled(true);
    if (sl::SceneObject* camera = find_with_tag(sl::k_main_camera_tag))
      if (auto* shake = camera->get_component<sl::camera_shake>()) shake->set_enabled(true);
  }
  show_damage();
  start_routine("recover");
}

sl::Routine player_damage_controller::recover() {
  co_await sl::wait(healed_time);
  can_damage = true;
  reset_overlay();
}

void player_damage_controller::update() {
  if (!damage_shower_texture) return;
  sl::Color& c = damage_shower_texture->color;
  // In deep slow motion the overlay turns fully transparent and stays so until reset_overlay()
  // restores its alpha.
  if (world().clock().scale() < k_frozen_below && c.a > 0) c = {r, g, b, 0};
  // Each frame keeps 95 % of the alpha, whatever the frame's length: from 1 it is near 0.49 after
  // 14 frames.
  if (!can_damage && !is_player_dead) c.a = sl::lerp(c.a, 0.0f, k_fade);
}

void player_damage_controller::show_damage() {
  if (!gui_obj) return;
  // Truncated toward zero; held inside int so that a total beyond it still reads as a lot.
  const double whole = std::min(std::trunc(double(overall_damage)), double(INT_MAX));
  // Because of the truncation a total of 99.6 is sent as 99, so the HUD is not told 100 before the
  // death threshold is reached.
  world().send_message(*gui_obj, msg::health_changes, int(whole));
}

void player_damage_controller::kill_the_player() {
  if (scraths) scraths->set_active(true);
  if (ingame_panel) ingame_panel->set_active(false);
  start_routine("scripted_death");
}

sl::Routine player_damage_controller::scripted_death() {
  co_await sl::wait(0.25f);
  co_await sl::wait(1.2f);
  // The blow comes 1.45 s of scaled time after the routine starts. It is above both the heavy-hit
  // and the death limits, so it breaks through a recovery window and kills at any total; if the
  // player is already dead, it adds nothing.
  make_damage(k_scripted_blow);
}

void player_damage_controller::use_medic_kit() {
  // Just the total is cleared: a recovery window in progress runs on, and is_player_dead keeps its
  // value.
  overall_damage = 0;
  show_damage();
}
