/*
 * Flies the golden bullet from its start position to final_target in slow motion, deals the
 * killing blow and passes the camera to goBack_to_player. Awake slows time, halts the soldiers and
 * raises the static flag; start derives the flight time; "start_moving" lets update advance the
 * bullet until arrive ends it. The target has to be set before the flight. The clock's kill_camera
 * request is shared with the return flight, so handed_over_ marks who must release it.
 */
#include "weapons/golden_effect_controller.h"

#include <algorithm>
#include <cmath>

#include "actors/names.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "frontend/names.h"
#include "weapons/Gun.h"
#include "weapons/goBack_to_player.h"
#include "weapons/names.h"

SL_REGISTER(golden_effect_controller)

bool golden_effect_controller::is_golden_bullet = false;

namespace {
constexpr float k_start_scale = 0.5f;
constexpr float k_flight_scale = 0.1f;   // where the time scale eases to during the flight
constexpr float k_ease_rate = 0.5f;      // time-scale change per second of scaled time
constexpr float k_clip_to_flight = 14.5f;  // "cam_anim1" seconds per second of flight
constexpr float k_clip_speed = 2.5f;
constexpr float k_killing_blow = 10000;
constexpr const char* k_cam_clip = "cam_anim1";
}  // namespace

void golden_effect_controller::reflect(sl::TypeBuilder<golden_effect_controller>& t) {
  t.field("cam_object", &golden_effect_controller::cam_object);
  t.field("final_target", &golden_effect_controller::final_target);
  t.field("final_gb", &golden_effect_controller::final_gb);
  t.field("start_movement", &golden_effect_controller::start_movement);
  t.field("zoom_panel", &golden_effect_controller::zoom_panel);
  t.field("cam_anim", &golden_effect_controller::cam_anim);
  t.field("speed_lerper", &golden_effect_controller::speed_lerper);
  t.field("time_of_lerper", &golden_effect_controller::time_of_lerper);
  t.field("start_position", &golden_effect_controller::start_position);
  t.message("set_final_target", &golden_effect_controller::set_final_target);
  t.message("set_final_gb", &golden_effect_controller::set_final_gb);
  t.message("start_moving", &golden_effect_controller::start_moving);
  t.static_field("is_golden_bullet", &golden_effect_controller::is_golden_bullet);
}

void golden_effect_controller::awake() {
  set_kill_scale(k_start_scale);
  for (sl::SceneObject* s : find_all_with_tag(tags::enemy_soldier)) world().send_message(*s, msg::golden_shot_stop_navmesh_agent);
  is_golden_bullet = true;
  remember_zoom_panel();
}

void golden_effect_controller::remember_zoom_panel() {
  zoom_panel = find_with_tag(tags::zoom_panel);
  // The reference is kept so that show_zoom_panel can switch the same overlay back on.
  if (zoom_panel) zoom_panel->set_active(false);
}

// The overlay comes back only over a scope that is still on: the return flight turns the scope
// off first, and the rifle shows the overlay itself when the flight ends and turns it back on.
void golden_effect_controller::show_zoom_panel() {
  if (zoom_panel && Gun::Zooming) zoom_panel->set_active(true);
}

void golden_effect_controller::start() {
  if (sl::SceneObject* cues = find_with_tag(tags::interactive_sound)) world().send_message(*cues, msg::play_golden_shot);
  cam_anim = cam_object ? cam_object->get_component<sl::Animation>() : nullptr;
  if (sl::AnimationState* clip = cam_anim ? cam_anim->state(k_cam_clip) : nullptr) {
    // Ties the flight to the camera clip: a clip of 2.9 s gives 2.9 / 14.5 = 0.2 scaled seconds of
    // flight.
    time_of_lerper = clip->length() / k_clip_to_flight;
    clip->speed = k_clip_speed;
  } else {
    sl::log::warnf("{}: the kill camera has no clip '{}'; the flight takes {} s", world().path_of(object()), k_cam_clip, time_of_lerper);
  }
  // The fixed origin of the flight; fly interpolates from here, not from the current position.
  start_position = transform().position();
}

void golden_effect_controller::set_final_target(sl::Vec3 target) {
  final_target = target;
  transform().look_at(target);
}

void golden_effect_controller::set_final_gb(sl::SceneObject* gb) {
  // A null object leaves the earlier target in place.
  if (gb) final_gb = gb;
}

void golden_effect_controller::start_moving() {
  start_movement = true;
  send_message(msg::fade_out);
  set_kill_scale(k_start_scale);
  if (cam_object)
    if (auto* anim = cam_object->get_component<sl::Animation>()) anim->cross_fade(k_cam_clip, 0.01f);
}

// Returns this effect's own request, so the easing continues from its last value even if another
// request sets the clock's actual scale; without a request it starts from that scale.
float golden_effect_controller::kill_scale() const {
  const sl::Clock& clock = world().clock();
  return clock.requested(sl::ClockRequest::kill_camera).value_or(clock.scale());
}

void golden_effect_controller::set_kill_scale(float scale) { world().clock().request(sl::ClockRequest::kill_camera, scale); }

void golden_effect_controller::fly() {
  const float dt = time().delta_time;
  // A broken clip length must not stop the flight or fling the bullet at once.
  const float length = std::isfinite(time_of_lerper) && time_of_lerper > 0 ? time_of_lerper : 0.25f;
  // Progress as a fraction of the flight: with a length of 0.2, a dt of 0.02 adds 0.1.
  speed_lerper += dt / length;
  // A dt of 0.02 lowers the scale by 0.01, say from 0.5 to 0.49, and it never goes below 0.1 from
  // above.
  set_kill_scale(sl::move_towards(kill_scale(), k_flight_scale, k_ease_rate * dt));
  // Progress can pass 1 on the last frame, so it is capped to land exactly on the target.
  transform().set_position(sl::lerp(start_position, final_target, std::min(speed_lerper, 1.0f)));
}

void golden_effect_controller::update() {
  // The arrived_ check keeps the blow and the handover from happening twice.
  if (world().clock().frozen() || !start_movement || arrived_) return;
  fly();
  if (speed_lerper >= 1) arrive();
}

void golden_effect_controller::damage_target() {
  // Only an object tagged as an enemy soldier takes the blow; for other targets the flight ends
  // without damage.
  if (final_gb && final_gb->compare_tag(tags::enemy_soldier)) world().send_message(*final_gb, msg::damage_is, k_killing_blow);
}

void golden_effect_controller::arrive() {
  arrived_ = true;
  damage_target();
  // Released before the handover because start_backing makes a new request under the same
  // kill_camera key; releasing afterwards would drop the camera's own slow motion.
  world().clock().release(sl::ClockRequest::kill_camera);
  send_message(msg::play_hit_sound);
  hand_over_camera(false);
  show_zoom_panel();
  destroy(object());
}

void golden_effect_controller::hand_over_camera(bool detach_lerp_pos) {
  // Set first, so that on_destroy, which follows from arrive, leaves the clock and the flag to the
  // return flight.
  handed_over_ = true;
  goBack_to_player* back = cam_object ? cam_object->get_component<goBack_to_player>() : nullptr;
  if (detach_lerp_pos && back && back->lerp_pos) back->lerp_pos->transform().set_parent(nullptr);
  if (cam_object) {
    // Detached because arrive destroys the bullet, and the camera has to outlive it.
    cam_object->transform().set_parent(nullptr);
    // Stopped so the clip does not compete with the return flight for the camera's transform.
    if (auto* anim = cam_object->get_component<sl::Animation>()) anim->stop();
  }
  // The bullet passes itself as the object to look at; a false result means nothing took the
  // message, and the cleanup below runs instead.
  if (cam_object && world().send_message(*cam_object, msg::start_backing, &object())) return;
  // No camera to fly back: nothing else would let time run again or the soldiers move.
  sl::log::warnf("{}: no kill camera takes \"start_backing\"; the kill camera ends here", world().path_of(object()));
  if (cam_object) destroy(*cam_object);
  world().clock().release(sl::ClockRequest::kill_camera);
  if (owns_flag_) is_golden_bullet = false;
}

void golden_effect_controller::on_destroy() {
  // Removed mid-flight (its soldier's level torn down, a stray destroy): give the clock back.
  if (handed_over_) return;
  // Without this release the slow motion would outlast the bullet, as no return flight has taken
  // over the request.
  world().clock().release(sl::ClockRequest::kill_camera);
  if (owns_flag_) is_golden_bullet = false;
}
