/*
 * Moves a soldier in straight lines, in one mode a frame: running comes before pacing, and pacing
 * before turning to the player. The message handlers set flags and targets, and update() acts on
 * them. A stored firing position may start pacing; a run order replaces the pacing, and the end of
 * a run may report the player's loss to the mission controller. All soldiers share the static
 * escaped flag, so once one has reported, the others only stop. Slow-downs are counted, so
 * overlapping ones restore the speeds once.
 */
#include "actors/enemy_attacking_1.h"

#include <cmath>

#include "actors/GameManager.h"
#include "actors/enemy_damage.h"
#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "engine/nav/nav_mesh_agent.h"
#include "mission/AMBGameController.h"
#include "mission/names.h"

SL_REGISTER(enemy_attacking_1)

bool enemy_attacking_1::escaped = false;

namespace {
constexpr float k_pace_threshold = 10;  // a firing position farther than this makes the soldier pace
constexpr float k_pace_speed = 3;
constexpr float k_arrived = 0.1f;
}  // namespace

void enemy_attacking_1::reflect(sl::TypeBuilder<enemy_attacking_1>& t) {
  t.field("speed", &enemy_attacking_1::speed);
  t.field("slowFactor", &enemy_attacking_1::slowFactor);
  t.field("anim_controller", &enemy_attacking_1::anim_controller);
  t.field("objToFocusOn", &enemy_attacking_1::objToFocusOn);
  t.field("objToTarget", &enemy_attacking_1::objToTarget);
  t.field("head_obj", &enemy_attacking_1::head_obj);
  t.field("transform_to_move_at", &enemy_attacking_1::transform_to_move_at);
  t.field("target_transform", &enemy_attacking_1::target_transform);
  t.field("player_transform", &enemy_attacking_1::player_transform);
  t.field("target_start", &enemy_attacking_1::target_start);
  t.field("target_temp", &enemy_attacking_1::target_temp);
  t.field("can_run", &enemy_attacking_1::can_run);
  t.field("can_walk", &enemy_attacking_1::can_walk);
  t.field("iam_escaping", &enemy_attacking_1::iam_escaping);
  t.static_field("escaped", &enemy_attacking_1::escaped);
  t.message("SaveNextPosition", &enemy_attacking_1::SaveNextPosition);
  t.message("DecideBehavior", &enemy_attacking_1::DecideBehavior);
  t.message("StartMovingToTheDesiredPostition", &enemy_attacking_1::StartMovingToTheDesiredPostition);
  t.message("StartEscaping", &enemy_attacking_1::StartEscaping);
  t.message("next_pos_is", &enemy_attacking_1::next_pos_is);
  t.message("SlowMeDown", &enemy_attacking_1::SlowMeDown);
  t.message("BackMeUp", &enemy_attacking_1::BackMeUp);
}

void enemy_attacking_1::start() {
  // pace() uses this position as the near end of its route.
  target_start = transform().position();
  player_transform = find_with_tag(tags::Player);
  if (!anim_controller) anim_controller = object().get_component_in_children<sl::Animator>(true);
  // Runs are straight lines; an agent left on would pull the soldier back onto its mesh.
  if (auto* agent = object().get_component<sl::NavMeshAgent>()) agent->set_enabled(false);
}

void enemy_attacking_1::SaveNextPosition(sl::SceneObject* pos) {
  transform_to_move_at = pos;
  target_transform = pos;
  DecideBehavior();
}

void enemy_attacking_1::DecideBehavior() {
  if (!transform_to_move_at) return;
  sl::Vec3 goal = transform_to_move_at->transform().position();
  // A goal 12 units away starts pacing; one at exactly 10 does not, and leaves can_walk as it was.
  if (sl::distance(transform().position(), goal) > k_pace_threshold) {
    if (anim_controller) anim_controller->set_bool("run", true);
    can_walk = true;
  }
  target_temp = goal;
}

// A null target is accepted here: the next run() finds it missing and clears can_run, after which
// the soldier turns to the player again.
void enemy_attacking_1::next_pos_is(sl::SceneObject* target) {
  if (anim_controller) anim_controller->set_trigger("start_shoot");
  target_transform = target;
  can_walk = false;
  can_run = true;
  iam_escaping = true;
}

void enemy_attacking_1::StartMovingToTheDesiredPostition() {
  can_walk = false;
  next_pos_is(transform_to_move_at.get());
}

void enemy_attacking_1::StartEscaping(sl::SceneObject* escape_point) { next_pos_is(escape_point); }

void enemy_attacking_1::update() {
  // enemy_damage sets this tag at death, so the body is no longer steered while it falls and waits
  // for removal.
  if (object().compare_tag(tags::dead_soldier) || GameManager::game_over) return;
  float dt = time().delta_time;
  if (can_run) {
    run(dt);
  } else if (can_walk) {
    pace(dt);
  } else if (player_transform) {
    turn_towards(player_transform->transform().position(), dt);
  }
}

void enemy_attacking_1::turn_towards(const sl::Vec3& point, float dt) {
  sl::Vec3 to = point - transform().position();
  // A zero vector gives look_rotation no direction to face.
  if (to == sl::vec3::zero) return;
  // The factor is a share of the remaining turn, so the soldier eases round: speed 5 and a 0.02 s
  // frame turn it by a tenth of what is left.
  transform().set_rotation(sl::quat_slerp(transform().rotation(), sl::look_rotation(to), dt * speed));
}

void enemy_attacking_1::run(float dt) {
  if (!target_transform) {  // the target is gone: nothing left to run to
    can_run = false;
    return;
  }
  sl::Vec3 goal = target_transform->transform().position();
  sl::Vec3 here = sl::move_towards(transform().position(), goal, speed * dt);
  transform().set_position(here);
  if (goal != here) turn_towards(goal, dt);
  if (sl::distance(here, goal) >= k_arrived) return;
  // Cleared before the checks below, so the soldier stops whichever of them returns early.
  can_run = false;
  if (escaped) return;
  auto* damage = get_component<enemy_damage>();
  sl::SceneObject* waypoint = damage ? damage->my_waypoint.get() : nullptr;
  if (!waypoint) return;  // a soldier of no waypoint only stops
  auto* gc = waypoint->transform().root().object().get_component<Ambush::AMBGameController>();
  if (!gc) gc = enemy_damage::controller(world());  // a waypoint placed outside the environment root
  if (!gc) return;
  // Set only once a controller is found, so an arrival that could not report leaves it to a later
  // soldier. It precedes the call so that whatever PlayerLost() sets off already sees it.
  escaped = true;
  gc->PlayerLost();
}

void enemy_attacking_1::pace(float dt) {
  sl::Vec3 here = sl::move_towards(transform().position(), target_temp, k_pace_speed * dt);
  transform().set_position(here);
  if (target_temp != here) turn_towards(target_temp, dt);
  if (sl::distance(here, target_temp) >= k_arrived) return;
  // The exact comparison holds because target_temp is copied from target_start, not computed. The
  // outward goal is read afresh on each return, so a moved marker is followed on the next leg;
  // with the marker gone, the soldier stays at its start.
  if (target_temp == target_start) {
    if (target_transform) target_temp = target_transform->transform().position();
  } else {
    target_temp = target_start;
  }
}

void enemy_attacking_1::SlowMeDown() {
  // The depth rises even when this returns. With speed 5 and factor 10, the first call gives 0.5
  // and a second only makes the depth 2; the first BackMeUp() leaves 1, and the next restores 5.
  if (slow_depth_++ > 0) return;  // already slowed by a slow-down that is still running
  // A zero, negative or non-finite divisor becomes 1, which leaves the speeds unchanged.
  float factor = (std::isfinite(slowFactor) && slowFactor > 0) ? slowFactor : 1;
  speed_before_slow_ = speed;
  speed /= factor;
  // Remembered separately so that the restore reaches the animator that was slowed, even if
  // anim_controller is reassigned meanwhile.
  slowed_animator_ = anim_controller;
  if (anim_controller) {
    anim_speed_before_slow_ = anim_controller->speed;
    anim_controller->speed /= factor;
  }
}

void enemy_attacking_1::BackMeUp() {
  if (slow_depth_ == 0) return;  // never slowed (spawned during the slow-down) or already restored
  if (--slow_depth_ > 0) return;
  // The saved value is put back rather than multiplied up, so a change made to speed during the
  // slow-down is lost.
  speed = speed_before_slow_;
  if (slowed_animator_) slowed_animator_->speed = anim_speed_before_slow_;
  slowed_animator_ = nullptr;
}
