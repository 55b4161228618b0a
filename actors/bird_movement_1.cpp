/*
 * Flies a bird between random way points until an alarm sends it diving at the spot where the main
 * camera stood. Near the end of the dive it asks the effect controller for a close-up, then holds
 * still until start_killing_player begins the final move, which ends by telling the player to die.
 * The flags is_moving, attack_mode and kill_the_player select the movement, while animation_number
 * selects the clip that play_clips keeps running. Once the after-kill clip has run out, the bird
 * goes back to cruising.
 */
#include "actors/bird_movement_1.h"

#include <algorithm>

#include "actors/array_start_pos.h"
#include "actors/enemy_effect_controller.h"
#include "actors/names.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "mission/names.h"
#include "weapons/golden_effect_controller.h"
#include "weapons/names.h"

SL_REGISTER(bird_movement_1)

namespace {
constexpr int k_test_every = 5;         // frames between distance tests
constexpr float k_point_reached = 3.3f;  // units from a way point
constexpr float k_effect_near = 2;       // units from the dive's end: the close-up starts
constexpr float k_dive_done = 0.5f;      // units: the dive ends
constexpr float k_fade = 0.01f;          // seconds of cross-fade between clips
constexpr float k_kill_clip_rate = 1.5f;
// The values index the animations list directly, so its entry 0 is never played.
enum Clip { flying = 1, diving = 2, killing = 3, after_kill = 4 };
}  // namespace

void bird_movement_1::reflect(sl::TypeBuilder<bird_movement_1>& t) {
  t.field("way_points", &bird_movement_1::way_points);
  t.field("speed", &bird_movement_1::speed);
  t.field("chasing_speed", &bird_movement_1::chasing_speed);
  t.field("damping", &bird_movement_1::damping);
  t.field("animations", &bird_movement_1::animations);
  t.field("animation_number", &bird_movement_1::animation_number);
  t.field("anim", &bird_movement_1::anim);
  t.field("player", &bird_movement_1::player);
  t.field("current_pt", &bird_movement_1::current_pt);
  t.field("current_target", &bird_movement_1::current_target);
  t.field("is_moving", &bird_movement_1::is_moving);
  t.field("attack_mode", &bird_movement_1::attack_mode);
  t.field("is_effect_called", &bird_movement_1::is_effect_called);
  t.field("frame_counter", &bird_movement_1::frame_counter);
  t.field("final_target", &bird_movement_1::final_target);
  t.field("kill_the_player", &bird_movement_1::kill_the_player);
  t.field("killing_progress", &bird_movement_1::killing_progress);
  t.field("kill_duration", &bird_movement_1::kill_duration);
  t.field("start_killing_pos", &bird_movement_1::start_killing_pos);
  t.field("player_killed", &bird_movement_1::player_killed);
  t.message("start_shooting", &bird_movement_1::start_shooting);
  t.message("start_killing_player", &bird_movement_1::start_killing_player);
}

// Every active point below the container, depth first, as designers nest them.
void bird_movement_1::add_points(const sl::Transform& at) {
  for (size_t i = 0; i < at.child_count(); ++i) {
    sl::Transform* c = at.child(i);
    if (!c || !c->object().active_self()) continue;
    way_points.emplace_back(&c->object());
    add_points(*c);
  }
}

// Returns null for a number outside the list, and callers then leave the animation alone. With
// four entries, 1 to 3 are valid and after_kill (4) gives null.
const std::string* bird_movement_1::clip(int number) const {
  if (number < 1 || size_t(number) >= animations.size()) return nullptr;
  return &animations[size_t(number)];
}

void bird_movement_1::start() {
  // The final move lasts as long as the killing clip at its faster rate: a 3 s clip gives 3 / 1.5
  // = 2 s. Without a usable clip kill_duration keeps the value it had.
  if (anim)
    if (const std::string* name = clip(killing))
      if (sl::AnimationState* st = anim->state(*name); st && st->length() > 0) kill_duration = st->length() / k_kill_clip_rate;
  player = find_with_tag(tags::Player);
  sl::SceneObject* env = find_with_tag(tags::env);
  array_start_pos* record = env ? env->get_component<array_start_pos>() : nullptr;
  if (record) {
    speed = random().range(record->speed_of_bird.x, record->speed_of_bird.y);
    chasing_speed = record->speed_of_chasing;
  } else {
    sl::log::debug("Bird_Movement_1 ::: Not able to get env");
  }
  way_points.clear();
  if (sl::SceneObject* box = find_with_tag(tags::bird_moving_container)) {
    // The container takes entry 0, which next_pt skips, so real points start at index 1.
    way_points.emplace_back(box);
    add_points(box->transform());
  } else {
    sl::log::debug("Birds Flying Container Could not found");
  }
  next_pt();
}

void bird_movement_1::next_pt() {
  // The points it can fly to: entry 0 is the container itself.
  std::vector<int> usable;
  for (size_t i = 1; i < way_points.size(); ++i)
    if (way_points[i]) usable.push_back(int(i));
  // Leaving out the current point means the bird does not draw the same one twice running: with
  // points 1 to 3 and current_pt 2, it picks 1 or 3.
  std::erase(usable, current_pt);
  const bool has_current = current_pt > 0 && size_t(current_pt) < way_points.size() && way_points[size_t(current_pt)];
  if (usable.empty()) {
    // No other point to draw: circle the one it has, or hold where it is.
    if (!few_points_said_) {
      few_points_said_ = true;
      sl::log::warning(object().name() + ": bird_movement_1 needs two points under bird_moving_container; it keeps to " +
                       (has_current ? "its one point" : "where it is"));
    }
    is_moving = has_current;
    if (has_current) current_target = way_points[size_t(current_pt)]->transform().position();
    animation_number = flying;
    return;
  }
  current_pt = usable[size_t(random().index(usable.size()))];
  current_target = way_points[size_t(current_pt)]->transform().position();
  is_moving = true;
  animation_number = flying;
}

void bird_movement_1::update() {
  // The kill camera holds every bird where it is, its dive too.
  if (golden_effect_controller::is_golden_bullet) return;
  if (alarm_waiting_) {
    alarm_waiting_ = false;
    start_shooting();
  }
  const float dt = time().delta_time;
  // Cruising and diving exclude each other. After a dive both flags can be off, and the bird then
  // stays in place until the killing move or next_pt takes over.
  if (is_moving)
    cruise(dt);
  else if (attack_mode)
    dive(dt);
  play_clips();
  if (kill_the_player) killing_move(dt);
}

// The bird moves along its own facing, not straight at the target, so it flies curves whose
// tightness depends on damping. It may never hit the point exactly, hence the wide arrival radius.
void bird_movement_1::cruise(float dt) {
  sl::Transform& tr = transform();
  const sl::Vec3 to = current_target - tr.position();
  if (glm::length(to) > 1e-4f) tr.set_rotation(sl::quat_slerp(tr.rotation(), sl::look_rotation(to), dt * damping));
  tr.set_position(tr.position() + tr.forward() * speed * dt);
  // Testing every fifth frame is enough: at speed 5 and 60 frames a second the bird covers about
  // 0.42 units between tests, against a radius of 3.3. Once player_killed is set no arrival
  // counts, so it keeps circling the point it has.
  if (++frame_counter >= k_test_every) {
    frame_counter = 0;
    if (!player_killed && sl::distance(tr.position(), current_target) < k_point_reached) {
      is_moving = false;
      next_pt();
    }
  } else if (!player_killed && tr.position() == current_target) {
    is_moving = false;
    next_pt();
  }
}

void bird_movement_1::dive(float dt) {
  sl::Transform& tr = transform();
  // At the target itself there is no direction left to look in.
  if (sl::distance(tr.position(), final_target) > 1e-4f) tr.look_at(final_target);
  tr.set_position(sl::move_towards(tr.position(), final_target, chasing_speed * dt));
  // The counter is shared with cruise, so the first test of a dive may come sooner than five
  // frames in.
  if (++frame_counter < k_test_every) return;
  frame_counter = 0;
  const float d = sl::distance(tr.position(), final_target);
  // The close-up is requested while the bird is still on its way, and requested again on arrival
  // below. A step long enough to pass both limits between two tests sends both requests at once.
  if (d < k_effect_near && !is_effect_called) {
    is_effect_called = true;
    send_effect();
  }
  if (d < k_dive_done) {
    attack_mode = false;
    send_effect();
    // Another bird has the close-up: no kill for this one; it cruises on (and dives no more).
    const enemy_effect_controller* fx = effect_.get();
    if (!fx || !fx->runs_for(transform().root().object())) next_pt();
  }
}

void bird_movement_1::play_clips() {
  if (!anim) return;
  const std::string* name = clip(animation_number);
  if (!name || anim->is_playing(*name)) return;
  // The after-kill clip was started by killing_move, so finding it no longer playing means it has
  // finished; next_pt then sets the flying clip, which is looked up afresh.
  if (animation_number == after_kill) {
    next_pt();
    name = clip(animation_number);
    if (!name) return;
  }
  anim->cross_fade(*name, k_fade);
}

void bird_movement_1::killing_move(float dt) {
  // Progress is the share of the move already done: with a 2 s duration, a 0.02 s frame adds 0.01.
  // A duration of zero finishes the move at once instead of dividing by it.
  killing_progress = kill_duration > 0 ? killing_progress + dt / kill_duration : 1.0f;
  transform().set_position(sl::lerp(start_killing_pos, final_target, killing_progress));
  if (killing_progress < 1) return;
  player_killed = true;
  kill_the_player = false;
  animation_number = after_kill;
  if (anim) {
    anim->stop();
    if (const std::string* name = clip(after_kill)) anim->cross_fade(*name, k_fade);
  }
  // The close-up is matched to a bird by its root object, here as in dive and on_destroy.
  if (enemy_effect_controller* fx = effect_.get()) fx->end_close_up(transform().root().object());
  if (player) world().send_message(*player, msg::kill_the_player);
}

void bird_movement_1::send_effect() {
  sl::SceneObject* effect = find_with_tag(tags::enemy_effect_controller);
  // With no controller in the scene effect_ is not set here, and dive sends the bird back to
  // cruising.
  if (!effect) return;
  effect_ = effect->get_component<enemy_effect_controller>();
  // Without an animation player the bird itself stands for it: the close-up needs the bird.
  sl::Component* who = anim ? static_cast<sl::Component*>(anim.get()) : this;
  world().send_message(*effect, msg::start_the_effect, who);
}

// An alarm during the kill camera is remembered and replayed by update once that camera ends.
// Otherwise alarmed_ allows one dive per bird, and it is set only after a camera was found, so an
// alarm without one does not use up the dive.
void bird_movement_1::start_shooting() {
  if (golden_effect_controller::is_golden_bullet) {
    alarm_waiting_ = true;
    return;
  }
  if (attack_mode || alarmed_) return;
  sl::Camera* cam = sl::Camera::main(world());
  if (!cam) return;  // nowhere to dive at
  alarmed_ = true;
  is_moving = false;
  attack_mode = true;
  animation_number = diving;
  // Taken once, so the dive does not follow a camera that moves afterwards.
  final_target = cam->transform().position();
}

void bird_movement_1::start_killing_player() {
  if (player_killed) return;  // the player is dead already
  kill_the_player = true;
  start_killing_pos = transform().position();
  // Stopping the dive clip lets play_clips see that the killing clip is not playing and fade it
  // in.
  if (anim) anim->stop();
  animation_number = killing;
}

// After a completed kill, killing_move has already ended the close-up, so player_killed prevents a
// second call.
void bird_movement_1::on_destroy() {
  // Gone in the middle of its close-up: the slow motion ends with it (only if the close-up is its own).
  if (is_effect_called && !player_killed)
    if (enemy_effect_controller* fx = effect_.get()) fx->end_close_up(transform().root().object());
}
