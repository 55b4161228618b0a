/*
 * Turns touch drags into a smoothed rotation of this object. Input moves the targets rotationXtemp
 * and rotationYtemp, and smooth_step() lets rotationX and rotationY trail after them. start() sets
 * the real limits aside and puts temporary ones in place; late_update() then swings the view to
 * start_x_rot_value, restores the limits, and from the next frame on reads touches.
 * is_flag_ignore_limit marks which of these two phases runs.
 */
#include "weapons/MouseLook.h"

#include <cmath>

#include "actors/array_start_pos.h"
#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gui_texture.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"

SL_REGISTER(MouseLook)

float MouseLook::sensitivity = 1;

void MouseLook::reflect(sl::TypeBuilder<MouseLook>& t) {
  t.field("axes", &MouseLook::axes);
  t.field("sensitivityX", &MouseLook::sensitivityX);
  t.field("sensitivityY", &MouseLook::sensitivityY);
  t.field("minimumX", &MouseLook::minimumX);
  t.field("maximumX", &MouseLook::maximumX);
  t.field("minimumY", &MouseLook::minimumY);
  t.field("maximumY", &MouseLook::maximumY);
  t.field("rotationX", &MouseLook::rotationX);
  t.field("rotationY", &MouseLook::rotationY);
  t.field("rotationXtemp", &MouseLook::rotationXtemp);
  t.field("rotationYtemp", &MouseLook::rotationYtemp);
  t.field("noiseX", &MouseLook::noiseX);
  t.field("noiseY", &MouseLook::noiseY);
  t.field("noisedeltaX", &MouseLook::noisedeltaX);
  t.field("noisedeltaY", &MouseLook::noisedeltaY);
  t.field("is_flag_ignore_limit", &MouseLook::is_flag_ignore_limit);
  t.field("start_x_rot_value", &MouseLook::start_x_rot_value);
  t.field("x_min_limit", &MouseLook::x_min_limit);
  t.field("x_max_limit", &MouseLook::x_max_limit);
  t.field("y_min_limit", &MouseLook::y_min_limit);
  t.field("y_max_limit", &MouseLook::y_max_limit);
  t.field("gui_script", &MouseLook::gui_script);
  t.field("slider_obj", &MouseLook::slider_obj);
  t.field("slider_tex", &MouseLook::slider_tex);
  t.field("slider_finger_id", &MouseLook::slider_finger_id);
  t.field("slider_finger_id_not_move", &MouseLook::slider_finger_id_not_move);
  t.static_field("sensitivity", &MouseLook::sensitivity);
  t.message("do_not_move", &MouseLook::do_not_move);
  t.message("now_move", &MouseLook::now_move);
}

namespace {
// Below the low bound becomes the low bound, otherwise above the high one the high one: with
// the bounds crossed the low one wins.
float clamp_low_first(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
}  // namespace

void MouseLook::awake() {
  is_flag_ignore_limit = false;
  start_x_rot_value = 35;
}

void MouseLook::start() {
  if (sl::SceneObject* env = find_with_tag(tags::env)) {
    if (auto* record = env->get_component<array_start_pos>()) {
      // The record holds the lower limit in y and the upper one in x.
      minimumX = record->rot_x_limits.y;
      maximumX = record->rot_x_limits.x;
      start_x_rot_value = record->rot_x_limits.z;
    }
  }
  // The limits must be saved before the lines below overwrite them: late_update() puts them back
  // after the opening swing, and clamp_targets() reads the saved copies.
  x_max_limit = maximumX;
  x_min_limit = minimumX;
  y_min_limit = minimumY;
  y_max_limit = maximumY;
  minimumX = -360;
  maximumX = 360;
  minimumY = -40;
  maximumY = 40;
  if (!gui_script)
    if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) gui_script = hud->get_component<InGameGUI>();
  // At time scale 1 each step leaves two thirds of the gap to the target, so four steps leave
  // 16/81, about a fifth, as long as no limit cuts in.
  const int steps = axes == RotationAxes::MouseXAndY ? 4 : 1;
  for (int i = 0; i < steps; ++i) smooth_step(true, true);
}

// Each call moves the noise a hundredth of the way to a fresh random value, which keeps the sway
// smooth. With noiseX = 5, a cosine of 1 and kx = 5 the value aimed at is 5, so from 0 the step is
// 0.05. At time scale 0 the noise stands still.
void MouseLook::noise_update() {
  const float ts = time().time_scale;
  const float t = float(time().time);
  const float kx = float(random().range(-10, 10));
  noisedeltaX += ts * (noiseX * (std::cos(t) * kx / 5) - noisedeltaX) / 100;
  const float ky = float(random().range(-10, 10));
  noisedeltaY += ts * (noiseY * (std::sin(t) * ky / 5) - noisedeltaY) / 100;
}

void MouseLook::smooth_step(bool noise, bool turn_local) {
  if (noise) noise_update();
  const float ts = time().time_scale;
  // A third of the gap is closed per call, not per second: from 0 towards 30 the angle goes to 10,
  // then to about 16.7.
  rotationX += ts * (rotationXtemp - rotationX) / 3;
  rotationY += ts * (rotationYtemp - rotationY) / 3;
  rotationY = clamp_low_first(rotationY, minimumY, maximumY);
  rotationX = clamp_low_first(rotationX, minimumX, maximumX);
  if (turn_local) {
    const sl::Quat to = sl::quat_from_euler({-rotationY, rotationX, 0});
    transform().set_local_rotation(sl::quat_slerp(transform().local_rotation(), to, 9 * time().delta_time));
  }
}

// smooth_step() clamps only the trailing angles. Without a bound on the targets, a drag past the
// limit would pile up there, and a drag back would have to undo it before the view moved.
void MouseLook::clamp_targets() {
  if (rotationXtemp < x_min_limit) rotationXtemp = x_min_limit;
  else if (rotationXtemp > x_max_limit) rotationXtemp = x_max_limit;
  if (rotationYtemp > y_max_limit) rotationYtemp = y_max_limit;
  else if (rotationYtemp < y_min_limit) rotationYtemp = y_min_limit;
}

void MouseLook::late_update() {
  // No look before the start, in the pause or after the end. A scene without a HUD looks freely.
  if (gui_script && gui_script->Mode != 0) return;
  const float dt = time().delta_time;

  if (!is_flag_ignore_limit) {
    // The swing is limited to 300 degrees a second: at 0.02 s a frame that is 6 degrees, so going
    // from 0 to 35 takes six frames.
    rotationXtemp = sl::move_towards(rotationXtemp, start_x_rot_value, 300 * dt);
    smooth_step(false, false);
    const sl::Quat to = sl::quat_from_euler({rotationY, rotationX, 0});
    transform().set_rotation(sl::quat_slerp(transform().rotation(), to, 20 * dt));
    // The target is tested, not rotationX, which may still trail behind it when the limits come
    // back.
    if (rotationXtemp == start_x_rot_value) {
      is_flag_ignore_limit = true;
      minimumX = x_min_limit;
      maximumX = x_max_limit;
      minimumY = y_min_limit;
      maximumY = y_max_limit;
    }
    return;
  }

  // The drag look of a touch build: this build is one (the mouse is finger 0).
  const auto& touches = input().touches();
  const auto* events = world().service<sl::EventSystem>();
  // With no finger down the claim on the look is dropped, even if its end was never seen here.
  if (touches.empty()) slider_finger_id = -1;
  for (const sl::Touch& touch : touches) {
    if (touch.finger_id == slider_finger_id_not_move) continue;
    if (slider_obj && slider_obj->active_in_hierarchy() && slider_tex && slider_tex->hit_test(input().get_touch(0).position)) return;
    // A press on a button or the zoom slider works that control; it does not swing the view too.
    if (touch.phase == sl::TouchPhase::began && slider_finger_id == -1 && touch.position.x < float(world().screen_width()) &&
        !(events && events->is_pointer_over_ui(touch.finger_id)))
      slider_finger_id = touch.finger_id;
    // One finger owns the look from its press until it lifts, so a second finger is passed over
    // and the owner may slide across a button without losing the drag.
    if (touch.finger_id != slider_finger_id) continue;
    if (touch.phase == sl::TouchPhase::moved && axes == RotationAxes::MouseXAndY) {
      // A narrower view turns more slowly, for finer aim: a field of view of 60 gives 0.1 and 15
      // gives 0.025, so a drag of 100 turns the target by 10 or 2.5 degrees at sensitivity 1,
      // before noise. Without a main camera the last values stay.
      if (sl::Camera* main = sl::Camera::main(world())) sensitivityX = sensitivityY = main->field_of_view / 600;
      noise_update();
      rotationXtemp += touch.delta_position.x * sensitivityX * sensitivity + noisedeltaX;
      rotationYtemp += touch.delta_position.y * sensitivityY * sensitivity + noisedeltaY;
      // The noise has already advanced above, because the targets take it in; passing true would
      // advance it twice for one move.
      smooth_step(false, true);
    } else if (touch.phase == sl::TouchPhase::ended || touch.phase == sl::TouchPhase::canceled) {
      slider_finger_id = -1;
    }
  }
  clamp_targets();
}
