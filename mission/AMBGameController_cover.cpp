// Mission controller: cover (the hide button and the routines that carry the player into cover and
// back), the enemy marker's focus routine, night vision, and the hurt shake.
#include <algorithm>
#include <cmath>

#include "actors/Civilian.h"
#include "actors/enemy_attacking_1.h"
#include "engine/anim/animation.h"
#include "engine/anim/camera_shake.h"
#include "engine/render/thermal_vision.h"
#include "engine/ui/selectables.h"
#include "frontend/names.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "mission/HideMesh.h"
#include "mission/names.h"

namespace Ambush {

namespace {

constexpr float k_cover_time = 0.5f;   // seconds a step into or out of cover may take
constexpr float k_cover_reach = 0.5f;  // units: close enough to snap into place
constexpr float k_focus_delay = 0.5f;  // seconds before the marker moves on

// The way into cover and the way back: the player glides (position by a spherical blend of the
// position vectors, rotation by a slerp) towards `goal` until close enough to snap into place,
// for at most one step's time, and stops when either goes.
sl::Routine glide_player(const sl::Time& time, sl::Ref<AMBPlayer> player, sl::Ref<sl::SceneObject> goal) {
  float time_out = k_cover_time;
  while (player && goal && sl::distance(player->transform().position(), goal->transform().position()) > k_cover_reach) {
    const float dt = time.delta_time;
    sl::Transform& p = player->transform();
    p.set_position(sl::slerp(p.position(), goal->transform().position(), dt * 20));
    p.set_rotation(sl::quat_slerp(p.rotation(), goal->transform().rotation(), dt * 20));
    time_out -= dt;
    co_await sl::wait(std::max(dt, 1e-6f));
    if (time_out <= 0) break;
  }
}

bool is_gone(const sl::SceneObject* cover) { return !cover || !cover->active_in_hierarchy(); }

// The point the marker sits on for a listed soldier: its focus point, else the soldier itself.
sl::SceneObject* focus_point_of(sl::SceneObject& soldier) {
  if (auto* attack = soldier.get_component<enemy_attacking_1>(); attack && attack->objToFocusOn) return attack->objToFocusOn.get();
  return &soldier;
}

sl::SceneObject* first_listed(const std::vector<sl::Ref<sl::SceneObject>>& list) {
  for (const auto& e : list)
    if (e) return e.get();
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- cover

void AMBGameController::set_hide_click(std::string_view routine) {
  sl::SceneObject* button_object = canvas_child("ButtonHide");
  auto* button = button_object ? button_object->get_component<sl::Button>() : nullptr;
  if (!button) return;
  button->on_click.calls.clear();
  if (routine.empty()) return;
  sl::PersistentCall call;
  call.target = &object();
  call.method = std::string(routine);
  call.component = std::string(static_type().name);
  button->on_click.calls.push_back(std::move(call));
}

void AMBGameController::start_hiding() { start_routine(StartHiding(), "StartHiding"); }

void AMBGameController::stop_hiding() {
  // One way back at a time: several would blend the player home several times a frame.
  stop_routine("StopHiding");
  start_routine(StopHiding(), "StopHiding");
}

void AMBGameController::offer_cover() {
  AMBWaypoint* wp = currentWaypoint.get();
  if (!wp || !wp->hidingObject) return;
  sl::SceneObject* button = canvas_child("ButtonHide");
  // A cover destroyed before the player got here offers nothing to hide behind.
  if (is_gone(wp->hidingObject.get())) {
    if (button) button->set_active(false);
    set_hide_click({});
    return;
  }
  if (button) {
    button->set_active(true);
    button->transform().set_local_scale({1, 1, 1});
  }
  // The one click action replaces any left from the waypoint before.
  if (playerObject && playerObject->autoHide) {
    start_hiding();
    set_hide_click("StopHiding");
  } else {
    set_hide_click("StartHiding");
  }
}

void AMBGameController::hide_input(bool read_buttons) {
  AMBWaypoint* wp = currentWaypoint.get();
  AMBPlayer* p = playerObject.get();
  if (!wp || !p || playerMoving) return;
  sl::SceneObject* cover = wp->hidingObject.get();
  if (is_gone(cover)) {
    // The cover is gone (destroyed or removed): the player comes back once, the button goes, and
    // the player then acts as anywhere else. Starting a way back in every such frame would pin
    // the player for ever. This runs with a finger on the UI too, so a held fire button cannot
    // keep the player in a cover that is no more.
    sl::SceneObject* button = canvas_child("ButtonHide");
    const bool still_offered = cover && button && button->active_self();
    const bool needs_return = in_cover_ || cover_move_ == CoverMove::taking || p->hidingObject || still_offered;
    if (needs_return && cover_move_ != CoverMove::leaving) stop_hiding();
    return;
  }
  if (!read_buttons) return;
  const bool down = input().get_button_down(p->hideButton);
  const bool up = input().get_button_up(p->hideButton);
  // With autoHide the player stays in cover and holds the button to lean out.
  if (p->autoHide) {
    if (up) start_hiding();
    else if (down) stop_hiding();
  } else {
    if (down) start_hiding();
    else if (up) stop_hiding();
  }
}

sl::Routine AMBGameController::StartHiding() {
  stop_routine("StopHiding");
  sl::Ref<AMBWaypoint> wp = currentWaypoint;
  sl::Ref<sl::SceneObject> cover = wp ? wp->hidingObject.get() : nullptr;
  // No cover to go to, or the player sets off: the button must not offer a way out of a cover
  // the player never entered, and the step must not pull against the move.
  if (is_gone(cover.get()) || !playerObject || playerMoving) {
    set_canvas_child_active("ButtonHide", false);
    set_hide_click({});
    cover_move_ = CoverMove::none;
    co_return;
  }
  cover_move_ = CoverMove::taking;
  set_hide_click("StopHiding");
  if (playerAnimation) playerAnimation->stop();

  sl::Routine in = glide_player(time(), playerObject, cover);
  co_await in;
  if (!playerObject || !cover) {
    cover_move_ = CoverMove::none;
    co_return;
  }
  sl::Transform& p = playerObject->transform();
  p.set_position(cover->transform().position());
  p.set_euler_angles(cover->transform().euler_angles());
  // The icon turns upside down: the sign for leaving cover.
  if (sl::SceneObject* button = canvas_child("ButtonHide")) button->transform().set_local_scale({1, -1, 1});
  playerObject->hidingObject = cover;
  in_cover_ = true;
  cover_move_ = CoverMove::none;
}

sl::Routine AMBGameController::StopHiding() {
  stop_routine("StartHiding");
  cover_move_ = CoverMove::leaving;
  set_hide_click({});
  sl::Ref<AMBWaypoint> wp = currentWaypoint;
  if (wp && wp->endAnimation && playerAnimation) {
    if (!playerAnimation->state(wp->endAnimation.name)) playerAnimation->add_clip(wp->endAnimation);
    playerAnimation->play(wp->endAnimation.name);
  }

  sl::Routine back = glide_player(time(), playerObject, wp ? &wp->object() : nullptr);
  co_await back;
  if (playerObject && wp) {
    sl::Transform& p = playerObject->transform();
    p.set_position(wp->transform().position());
    p.set_euler_angles(wp->transform().euler_angles());
  }

  sl::SceneObject* cover = wp ? wp->hidingObject.get() : nullptr;
  sl::SceneObject* button = canvas_child("ButtonHide");
  if (!is_gone(cover)) {
    if (button) button->transform().set_local_scale({1, 1, 1});
    // The player setting off keeps the button hidden; the next waypoint wires its own.
    if (!playerMoving) set_hide_click("StartHiding");
  } else if (button) {
    button->set_active(false);
  }
  if (playerObject) playerObject->hidingObject = nullptr;
  in_cover_ = false;
  cover_move_ = CoverMove::none;
}

bool AMBGameController::stepping_out_of_cover() const { return cover_move_ == CoverMove::leaving; }

// ---------------------------------------------------------------- enemy focus

void AMBGameController::start_focus() {
  stop_routine("FocusAfterTime");
  start_routine(FocusAfterTime(), "FocusAfterTime");
}

sl::Routine AMBGameController::FocusAfterTime() {
  co_await sl::wait(k_focus_delay);
  AMBWaypoint* wp = currentWaypoint.get();
  sl::SceneObject* enemy = wp && enemyFocusIndex < int(wp->enemies.size()) ? first_listed(wp->enemies) : nullptr;
  // The marker only shows over a soldier: with none left it would sit on a stale spot.
  if (!enemy) co_return;
  if (targeter) targeter->set_active(true);
  if (soundplayer) world().send_message(*soundplayer, msg::play_pointer);

  const bool civilians = civilianFocuxIndex < int(wp->civilians.size());
  const bool may_send = civilians && !first_enemy;
  first_enemy = false;
  objToFocus = focus_point_of(*enemy);
  // Placed at once: the frame's own tracking ran before this routine resumed, and the marker
  // would otherwise show one frame where it was last left.
  targeter_tracking();
  if (may_send && random().range(1, 3) == 2) send_civilian_walking(*wp);
}

void AMBGameController::send_civilian_walking(AMBWaypoint& wp) {
  sl::SceneObject* civilian = first_listed(wp.civilians);
  if (auto* walker = civilian ? civilian->get_component<Civilian>() : nullptr) walker->start_moving();
}

// ---------------------------------------------------------------- night vision

void AMBGameController::heat_view(sl::SceneObject& soldier, bool on) {
  if (auto* mesh = soldier.get_component<HideMesh>()) {
    if (on) mesh->change_tex();
    else mesh->back_to_orignal();
  }
}

AMBWaypoint* AMBGameController::night_waypoint() const {
  for (const auto& w : waypoints) {
    AMBWaypoint* wp = w ? w->get_component<AMBWaypoint>() : nullptr;
    if (wp && !wp->enemies.empty()) return wp;
  }
  return nullptr;
}

void AMBGameController::night_vision_on() {
  if (AMBWaypoint* wp = night_waypoint()) {
    if (sl::SceneObject* soldier = wp->enemies.front().get()) heat_view(*soldier, true);
  }
  if (scopeCamera) {
    if (auto* thermal = scopeCamera->object().get_component<sl::ThermalVision>()) thermal->set_enabled(true);
  }
}

void AMBGameController::night_vision_off() {
  // The heat view stays on: the scope camera itself is off while zoomed out.
  if (AMBWaypoint* wp = night_waypoint()) {
    if (sl::SceneObject* soldier = wp->enemies.front().get()) heat_view(*soldier, false);
  }
}

// ---------------------------------------------------------------- shake

void AMBGameController::shake_main_camera() {
  sl::Camera* main = main_camera();
  if (!main) return;
  // The rail rig's camera may come without the effect; any shake that starts when enabled serves.
  auto* shake = main->object().get_component<sl::camera_shake>();
  if (!shake) shake = main->object().add_component<sl::camera_shake>();
  if (!shake) return;
  // It disables itself when done, so enabling it again starts a new shake.
  if (!shake->enabled()) shake->set_enabled(true);
}

}  // namespace Ambush
