/*
 * Moves the camera in stages selected by two flags: start_lerp runs the glide, the routine
 * move_now waits, and start_going_back runs the flight home. The whole sequence holds the clock's
 * kill_camera request, and backing_ records that hold so that finish and on_destroy do not both
 * give it back.
 */
#include "weapons/goBack_to_player.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "mission/names.h"
#include "weapons/Gun.h"
#include "weapons/golden_effect_controller.h"
#include "weapons/names.h"

SL_REGISTER(goBack_to_player)

namespace {
constexpr float k_return_scale = 0.5f;
constexpr float k_home_distance = 5;      // metres from the player where the flight ends
constexpr float k_vantage_distance = 1;   // metres from lerp_pos where the glide ends
constexpr float k_glide_rate = 10;        // metres per scaled second, and the turn's blend rate
constexpr float k_hold = 1.5f;            // scaled seconds at the vantage point
}  // namespace

void goBack_to_player::reflect(sl::TypeBuilder<goBack_to_player>& t) {
  t.field("lerp_pos", &goBack_to_player::lerp_pos);
  t.field("start_lerp", &goBack_to_player::start_lerp);
  t.field("start_going_back", &goBack_to_player::start_going_back);
  t.field("speed", &goBack_to_player::speed).range(0.01, 1e6);  // a camera that cannot move home never ends
  t.field("target_obj", &goBack_to_player::target_obj);
  t.field("player_trans", &goBack_to_player::player_trans);
  t.message("start_backing", &goBack_to_player::start_backing);
  t.routine("move_now", &goBack_to_player::move_now);
}

void goBack_to_player::start() { player_trans = find_with_tag(tags::Player); }

void goBack_to_player::toggle_scope() {
  // Looked up again here in case the scope is toggled before start has found the player.
  if (!player_trans) player_trans = find_with_tag(tags::Player);
  if (player_trans) world().send_message(*player_trans, msg::zoom_pressed);
}

void goBack_to_player::start_backing(sl::SceneObject* target_to_look) {
  // The same message turns the scope on and off, so Gun::Zooming is checked first, here and in
  // finish.
  if (Gun::Zooming) toggle_scope();
  // A vantage point still riding on the camera would move away as fast as the camera nears it.
  if (lerp_pos && lerp_pos->transform().is_child_of(transform())) lerp_pos->transform().set_parent(nullptr);
  start_lerp = true;
  target_obj = target_to_look;
  backing_ = true;
  world().clock().request(sl::ClockRequest::kill_camera, k_return_scale);
}

void goBack_to_player::update() {
  go_back_step();
  approach_step();
}

void goBack_to_player::go_back_step() {
  if (!start_going_back) return;
  if (!player_trans) {
    sl::log::warnf("{}: no player to fly back to; the kill camera ends here", world().path_of(object()));
    start_going_back = false;
    finish();
    return;
  }
  if (target_obj) transform().look_at(target_obj->transform());
  const sl::Vec3 home = player_trans->transform().position();
  // Speed is in scaled time: from 150 m away at 300 m/s, the 145 m to the home distance take about
  // 0.48 scaled seconds if the player stands still.
  transform().set_position(sl::move_towards(transform().position(), home, speed * time().delta_time));
  if (sl::distance(transform().position(), home) >= k_home_distance) return;
  // Makes the vantage point a child of the camera again, undoing the detach in start_backing.
  if (lerp_pos) lerp_pos->transform().set_parent(&transform());
  start_going_back = false;
  finish();
}

void goBack_to_player::approach_step() {
  if (!start_lerp) return;
  const float dt = time().delta_time;
  if (lerp_pos) {
    const sl::Transform& goal = lerp_pos->transform();
    transform().set_position(sl::move_towards(transform().position(), goal.position(), k_glide_rate * dt));
    // Blends by a share of the remaining turn, so it slows near the goal: a dt of 0.02 covers 0.2
    // of what is left.
    transform().set_rotation(sl::quat_slerp(transform().rotation(), goal.rotation(), k_glide_rate * dt));
    if (sl::distance(transform().position(), goal.position()) >= k_vantage_distance) return;
  }
  // Cleared before the routine starts, so the next update cannot start a second one.
  start_lerp = false;
  start_routine("move_now");
}

sl::Routine goBack_to_player::move_now() {
  // At the requested time scale of 0.5 this lasts about 3 real seconds.
  co_await sl::wait(k_hold);
  start_going_back = true;
}

void goBack_to_player::finish() {
  if (!Gun::Zooming) toggle_scope();
  // Cleared before the object is destroyed, so on_destroy finds nothing left to release.
  backing_ = false;
  world().clock().release(sl::ClockRequest::kill_camera);
  golden_effect_controller::is_golden_bullet = false;
  destroy(object());
}

void goBack_to_player::on_destroy() {
  // A camera that never began its return, or has finished it, must not touch a clock request that
  // may belong to another holder.
  if (!backing_) return;
  world().clock().release(sl::ClockRequest::kill_camera);
  golden_effect_controller::is_golden_bullet = false;
}
