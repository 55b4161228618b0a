/*
 * Runs the x-ray kill shot as a chain of steps tied to the flight's progress. awake() sets the
 * opening time scale and hides the skeleton; update() idles until start_movement is set, then lets
 * the base class's fly() advance speed_lerper. One-way flags make each threshold's step run once,
 * and the last calls arrive(), which ends the shot and starts the bullet's removal.
 */
#include "weapons/golden_effect_controller_xray.h"

#include "actors/enemy_damage.h"
#include "actors/names.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "frontend/names.h"
#include "weapons/Gun.h"
#include "weapons/names.h"

SL_REGISTER(golden_effect_controller_xray)

namespace {
constexpr float k_start_scale = 0.005f;
constexpr float k_ramp_limit = 5;
constexpr float k_destroy_after = 0.25f;  // real seconds after arrival
constexpr const char* k_skeleton_layer = "skeleton";
constexpr const char* k_plain_layer = "Default";
}  // namespace

void golden_effect_controller_xray::reflect(sl::TypeBuilder<golden_effect_controller_xray>& t) {
  t.field("xray_mesh", &golden_effect_controller_xray::xray_mesh);
  t.field("blood", &golden_effect_controller_xray::blood);
  t.field("soldier", &golden_effect_controller_xray::soldier);
  t.field("initial_point", &golden_effect_controller_xray::initial_point);
  t.field("first_point", &golden_effect_controller_xray::first_point);
  t.field("second_point", &golden_effect_controller_xray::second_point);
  t.field("third_point", &golden_effect_controller_xray::third_point);
  t.field("final_point", &golden_effect_controller_xray::final_point);
  t.routine("destroy_soon", &golden_effect_controller_xray::destroy_soon);
}

void golden_effect_controller_xray::awake() {
  owns_flag_ = false;
  set_kill_scale(k_start_scale);
  soldier = find_with_tag(tags::enemy_soldier);
  if (soldier) {
    const int plain = sl::layer_named(k_plain_layer).value_or(0);
    for (sl::Collider* c : soldier->get_components_in_children<sl::Collider>(true)) c->object().set_layer(plain);
  }
  skeleton_hidden();
  remember_zoom_panel();
}

void golden_effect_controller_xray::flip_skeleton_layer() {
  sl::Camera* camera = cam_object ? cam_object->get_component<sl::Camera>() : nullptr;
  if (!camera) return;
  // A layer the project does not name has no bit to flip.
  const std::optional<int> layer = sl::layer_named(k_skeleton_layer);
  if (!layer) {
    sl::log::warnf("{}: no layer named '{}'", world().path_of(object()), k_skeleton_layer);
    return;
  }
  // XOR toggles the bit, so showing and hiding must alternate, and the first flip, from awake(),
  // hides the layer only if the camera's mask starts with it on. With layer 8, a mask of 0x1FF
  // becomes 0x0FF and the next flip restores 0x1FF.
  camera->culling_mask = int(unsigned(camera->culling_mask) ^ (1u << *layer));
}

void golden_effect_controller_xray::skeleton_shown() {
  flip_skeleton_layer();
  if (xray_mesh) xray_mesh->set_active(true);
}

void golden_effect_controller_xray::skeleton_hidden() {
  flip_skeleton_layer();
  if (xray_mesh) xray_mesh->set_active(false);
}

void golden_effect_controller_xray::update() {
  if (world().clock().frozen() || !start_movement || arrived_) return;
  // The step is scaled time, so the ramp gains little while time crawls. It also goes on adding to
  // the lower scales set further down for as long as initial_point holds.
  if (initial_point) {
    const float scale = kill_scale();
    if (scale < k_ramp_limit) {
      set_kill_scale(scale + time().delta_time);
    } else {
      set_kill_scale(k_ramp_limit);
      initial_point = false;
    }
  }
  fly();
  // These tests see this frame's progress because fly() has already run. They are separate and in
  // rising order, so a frame that jumps from 0.80 to 1.01 still runs all four and shows the
  // skeleton before hiding it, which keeps the layer flips paired.
  if (speed_lerper >= 0.85f && !first_point) {
    first_point = true;
    set_kill_scale(0.02f);
  }
  if (speed_lerper >= 0.95f && !second_point) {
    second_point = true;
    set_kill_scale(0.01f);
    skeleton_shown();
  }
  if (speed_lerper >= 0.999f && !third_point) {
    third_point = true;
    set_kill_scale(0.001f);
    if (blood) instantiate(*blood, transform().position(), sl::quat_identity());
    if (soldier)
      if (auto* damage = soldier->get_component<enemy_damage>(); damage && damage->animator) damage->animator->speed = 1;
  }
  if (speed_lerper >= 1 && !final_point) {
    final_point = true;
    skeleton_hidden();
    arrive();
  }
}

void golden_effect_controller_xray::arrive() {
  arrived_ = true;
  damage_target();
  // The rifle among what carries the tag (the launcher carries it too).
  for (sl::SceneObject* rifle : find_all_with_tag(tags::gun))
    if (auto* gun = rifle->get_component<Gun>()) {
      gun->do_headshot_things();
      break;
    }
  send_message(msg::play_hit_sound);
  // The camera sits below this object in the template, so it is let go before destroy_soon()
  // removes the object.
  hand_over_camera(true);
  show_zoom_panel();
  start_routine("destroy_soon");
}

sl::Routine golden_effect_controller_xray::destroy_soon() {
  // Real time keeps this short at any time scale: at 0.001, a scaled wait of 0.25 s would last 250
  // s.
  co_await sl::wait_real(k_destroy_after);
  destroy(object());
}
