/*
 * Walks a soldier between wander points until an alarm, then between firing positions until it
 * dies. update is the hub: it handles death first, then the look-around, the arrival test, the
 * pillar step-out and the count of pop-ups. The position scripts are asked for a place, and
 * set_next_firing_pos and set_next_firing_pos_for_firing take in a place with its index and start
 * the walk. Animator bools ask for a state and tagged tells whether it has been reached, so
 * several steps repeat until the animator has caught up.
 */
#include "actors/enemy_movement1.h"

#include "actors/dest_positions.h"
#include "actors/enemy_damage.h"
#include "actors/names.h"
#include "actors/position_distributor.h"
#include "actors/target_properties.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "mission/names.h"

SL_REGISTER(enemy_movement1)

namespace {
constexpr int k_test_every = 5;      // frames between the distance tests
constexpr float k_arrived = 1;       // metres from a wander point or firing position
constexpr float k_at_step_out = 2;   // metres from a pillar's step-out point
constexpr int k_cycles = 15;         // pop-ups (frames at a pillar) before moving on
constexpr float k_run_on_speed = 4;  // agent speed when leaving a position

// Ground distance: the agent stands on the mesh, a marker may sit a little above or below it.
float ground_distance(const sl::Vec3& a, const sl::Vec3& b) { return glm::length(sl::Vec2(a.x - b.x, a.z - b.z)); }

// Counts calls, not time: the counter goes 1, 2, 3, 4, and the fifth call sets it back to 0 and
// returns true. Each test has its own counter, which stands still while that test is not called.
bool every_fifth(int& counter) {
  if (++counter < k_test_every) return false;
  counter = 0;
  return true;
}
}  // namespace

void enemy_movement1::reflect(sl::TypeBuilder<enemy_movement1>& t) {
  t.field("anim", &enemy_movement1::anim);
  t.field("navmesh", &enemy_movement1::navmesh);
  t.field("en_dam", &enemy_movement1::en_dam);
  t.field("pos_dest", &enemy_movement1::pos_dest);
  t.field("dest_positions_script", &enemy_movement1::dest_positions_script);
  t.field("player_look_pos", &enemy_movement1::player_look_pos);
  t.field("target_transform", &enemy_movement1::target_transform);
  t.field("target_point_wand", &enemy_movement1::target_point_wand);
  t.field("target_transform_for_firing", &enemy_movement1::target_transform_for_firing);
  t.field("target_point_firing", &enemy_movement1::target_point_firing);
  t.field("recieve_pos_wand", &enemy_movement1::recieve_pos_wand);
  t.field("recieve_pos_firing", &enemy_movement1::recieve_pos_firing);
  t.field("stop_next_pos", &enemy_movement1::stop_next_pos);
  t.field("counter", &enemy_movement1::counter);
  t.field("counter_firing_mode", &enemy_movement1::counter_firing_mode);
  t.field("counter_pillar", &enemy_movement1::counter_pillar);
  t.field("seeing_around", &enemy_movement1::seeing_around);
  t.field("altering_look_here_there", &enemy_movement1::altering_look_here_there);
  t.field("is_soldier_dead", &enemy_movement1::is_soldier_dead);
  t.field("is_firing_mode_already_on", &enemy_movement1::is_firing_mode_already_on);
  t.field("firing_mode_activated", &enemy_movement1::firing_mode_activated);
  t.field("crouching", &enemy_movement1::crouching);
  t.field("fifteen_times", &enemy_movement1::fifteen_times);
  t.field("fifteen_times_pillar", &enemy_movement1::fifteen_times_pillar);
  t.field("pillar_bool", &enemy_movement1::pillar_bool);
  t.field("target_pro_script", &enemy_movement1::target_pro_script);
  t.field("one_time", &enemy_movement1::one_time);
  t.field("pillar_check", &enemy_movement1::pillar_check);
  t.field("rec_pos_pillar", &enemy_movement1::rec_pos_pillar);
  t.field("firsttime_look_towards_player_bool", &enemy_movement1::firsttime_look_towards_player_bool);
  t.message("golden_shot_stop_navmesh_agent", &enemy_movement1::golden_shot_stop_navmesh_agent);
  t.message("move_firing_positions", &enemy_movement1::move_firing_positions);
  t.message("start_firing", &enemy_movement1::start_firing);
}

void enemy_movement1::start() {
  anim = object().get_component_in_children<sl::Animator>(true);
  navmesh = object().get_component<sl::NavMeshAgent>();
  en_dam = object().get_component<enemy_damage>();
  if (sl::SceneObject* o = find_with_tag(tags::dest_wand)) pos_dest = o->get_component<position_distributor>();
  player_look_pos = find_with_tag(tags::Player);
  get_destination_position_script();
  // Must be set before the held alarm is replayed below, or start_firing would only hold it again.
  started_ = true;
  if (pos_dest) pos_dest->get_random_position(*this, recieve_pos_wand);
  // The spawner alarms a soldier right after cloning it; the alarm waited for the animator.
  if (alarm_held_) {
    alarm_held_ = false;
    start_firing();
  }
}

dest_positions* enemy_movement1::get_destination_position_script() {
  if (!dest_positions_script)
    if (sl::SceneObject* o = find_with_tag(tags::dest_pos)) dest_positions_script = o->get_component<dest_positions>();
  return dest_positions_script.get();
}

bool enemy_movement1::tagged(const char* tag) const { return anim && anim->current_state() == tag; }

void enemy_movement1::set(const char* bool_name, bool value) {
  if (anim) anim->set_bool(bool_name, value);
}

void enemy_movement1::halt() {
  if (!navmesh) return;
  navmesh->reset_path();
  navmesh->set_is_stopped(true);
}

void enemy_movement1::face_player() {
  if (!player_look_pos) return;
  sl::Vec3 d = player_look_pos->transform().position() - transform().position();
  d.y = 0;
  // The height was dropped so the soldier turns without tilting. A zero vector cannot be
  // normalized to a direction, so a player straight above or below leaves the rotation as it is.
  if (glm::length(d) > 1e-4f) transform().set_rotation(sl::look_rotation(glm::normalize(d)));
}

void enemy_movement1::move_next_target() {
  // start_firing sets stop_next_pos, so a wander order can no longer redirect an alarmed soldier.
  if (stop_next_pos || !target_transform) return;
  target_point_wand = target_transform->transform().position();
  if (navmesh) {
    navmesh->set_destination(target_point_wand);
    navmesh->set_is_stopped(false);
  }
}

void enemy_movement1::set_next_firing_pos(sl::SceneObject* pos, int index) {
  // This takes wander points, despite the name. An alarmed soldier refuses them and keeps the
  // target and index it had.
  if (firing_mode_activated) return;
  target_transform = pos;
  recieve_pos_wand = index;
  move_next_target();
}

void enemy_movement1::start_firing() {
  if (!started_) {
    alarm_held_ = true;
    return;
  }
  set(anim_params::after_fire_simple_run, false);
  set(anim_params::look_here_there, false);
  set(anim_params::idle_look, false);
  set(anim_params::scared_run, true);
  firsttime_look_towards_player_bool = true;
  firing_mode_activated = true;
  stop_next_pos = true;
  if (!tagged(anim_tags::hit_tag)) set(anim_params::scared_run, true);
  // The flag reads backwards: true means that no alarm has been taken yet. A repeated alarm sets
  // the animator and the flags again but draws no further firing position.
  if (!is_firing_mode_already_on) return;
  is_firing_mode_already_on = false;
  if (dest_positions* d = get_destination_position_script()) d->get_random_position_for_firing(*this, recieve_pos_firing);
  else sl::log::warnf("{}: no firing positions (tag \"dest_pos\")", world().path_of(object()));
}

void enemy_movement1::set_next_firing_pos_for_firing(sl::SceneObject* pos, int index) {
  target_transform_for_firing = pos;
  recieve_pos_firing = index;
  // The walk starts only after a delay of 0.1, and the soldier can die in between, which is why
  // move_firing_positions checks is_soldier_dead.
  invoke("move_firing_positions", 0.1f);
}

void enemy_movement1::move_firing_positions() {
  if (is_soldier_dead || !target_transform_for_firing) return;
  if (firing_mode_activated) set(anim_params::scared_run, true);
  set(anim_params::crouch, false);
  target_point_firing = target_transform_for_firing->transform().position();
  // The arrival test does nothing while crouching is true, so it must be false for the new
  // position to be noticed.
  crouching = false;
  if (navmesh) {
    navmesh->set_destination(target_point_firing);
    navmesh->set_is_stopped(false);
  }
}

void enemy_movement1::stop_nav_mesh() {
  if (navmesh) {
    if (navmesh->has_path()) halt();
    navmesh->set_enabled(false);
    world().destroy(*navmesh);
  }
  set_enabled(false);
}

// Unlike stop_nav_mesh, this leaves the agent and this behaviour in place, so a later walk order
// can set the soldier moving again.
void enemy_movement1::golden_shot_stop_navmesh_agent() { halt(); }

void enemy_movement1::update() {
  if (en_dam && en_dam->is_dead && !is_soldier_dead) {
    is_soldier_dead = true;
    stop_nav_mesh();
    // The fallen give their points back, or the waves after them would find every one taken.
    if (pos_dest) pos_dest->release_wand_pos(recieve_pos_wand);
    if (dest_positions* d = get_destination_position_script()) d->release_fire_pos(recieve_pos_firing);
    recieve_pos_wand = recieve_pos_firing = -1;
  }
  if (is_soldier_dead) return;

  if (every_fifth(counter)) look_around();
  // seeing_around is set only after the look state was seen, so a missing tag here means the
  // animation has ended. The index then flips, 1 - 0 = 1 and 1 - 1 = 0, so the two looks take
  // turns.
  if (seeing_around) {
    const char* tag = altering_look_here_there == 0 ? anim_tags::look_here_there_tag : anim_tags::idle_look_tag;
    if (!tagged(tag)) {
      seeing_around = false;
      set(altering_look_here_there == 0 ? anim_params::look_here_there : anim_params::idle_look, false);
      altering_look_here_there = 1 - altering_look_here_there;
      if (pos_dest) pos_dest->get_random_position(*this, recieve_pos_wand);
    }
  }

  // Settled at a pillar, the arrival test would halt the step-out before it left the spot.
  if (firing_mode_activated && target_transform_for_firing && !pillar_bool && every_fifth(counter_firing_mode))
    arrive_at_firing_position();
  if (pillar_bool) pillar_step();
  if (fifteen_times_pillar == k_cycles) {
    set(anim_params::one_frame, false);
    fifteen_times_pillar = 0;
    set(anim_params::start_fire_for_pillar, false);
    // Lets the arrival test run again, which the next position needs.
    pillar_bool = false;
    leave_position();
  }

  if (crouching && !tagged(anim_tags::firing_stand_tag)) {
    // One pop-up: the soldier came up, fired and goes down again.
    if (firsttime_look_towards_player_bool) {
      face_player();
      firsttime_look_towards_player_bool = false;
    }
    sl::log::debug("print for fire, for blocker");
    // The arrival test sets this again when it next finds the firing stand, so one stay in the
    // stand counts once, however many frames it lasts.
    crouching = false;
    ++fifteen_times;
    set(anim_params::crouch, false);
  }
  if (fifteen_times == k_cycles) {
    set(anim_params::one_frame, false);
    fifteen_times = 0;
    set(anim_params::start_fire_for_pillar, false);
    crouching = false;
    leave_position();
  }
}

void enemy_movement1::look_around() {
  if (seeing_around || firing_mode_activated || !target_transform) return;
  if (ground_distance(transform().position(), target_point_wand) > k_arrived) return;
  halt();
  const bool first = altering_look_here_there == 0;
  set(first ? anim_params::look_here_there : anim_params::idle_look, true);
  // The bool set above may take some frames to change the state. Were seeing_around set at once,
  // update would find the tag missing and end the look before it began; as it is, this test
  // repeats until the state is reached.
  if (tagged(first ? anim_tags::look_here_there_tag : anim_tags::idle_look_tag)) seeing_around = true;
}

void enemy_movement1::arrive_at_firing_position() {
  if (crouching || ground_distance(transform().position(), target_point_firing) > k_arrived) return;
  halt();
  set(anim_params::after_fire_simple_run, false);
  set(anim_params::scared_run, false);
  // update has checked that target_transform_for_firing is set. A place without target_properties,
  // or with neither flag, is open ground: the soldier halts there and no cover animation is asked
  // for.
  auto* cover = target_transform_for_firing->get_component<target_properties>();
  if (cover && cover->is_blocker) {
    set(anim_params::crouch, true);
    set(anim_params::one_frame, true);
    set(anim_params::after_fire_simple_run, false);
  }
  if (cover && cover->is_pillar) {
    target_pro_script = cover;
    set(anim_params::crouch, false);
    set(anim_params::idle_pillar, true);
    halt();
    // Until the animator reaches the pillar idle, pillar_bool stays false and the arrival test
    // comes back here. Once it is true, update hands over to pillar_step.
    if (tagged(anim_tags::idle_for_pillar)) pillar_bool = true;
  }
  if (tagged(anim_tags::firing_stand_tag)) crouching = true;
}

void enemy_movement1::pillar_step() {
  if (!one_time) {
    one_time = true;
    rec_pos_pillar = target_pro_script ? target_pro_script->get_pillar_new_destination() : nullptr;
    if (navmesh && rec_pos_pillar) {
      navmesh->reset_path();
      navmesh->set_destination(rec_pos_pillar->transform().position());
      navmesh->set_is_stopped(false);
    }
    set(anim_params::idle_pillar, false);
    set(anim_params::after_pillar_run, true);
  }
  // every_fifth stands first so that its counter advances on each call, even while the soldier is
  // still far from the point.
  if (every_fifth(counter_pillar) && rec_pos_pillar &&
      ground_distance(transform().position(), rec_pos_pillar->transform().position()) <= k_at_step_out) {
    face_player();
    halt();
    set(anim_params::after_pillar_run, false);
    set(anim_params::start_fire_for_pillar, true);
    set(anim_params::one_frame, true);
  }
  // pillar_check remembers that the stand was reached. From then on each call outside the stand
  // adds one: if the stand ends on frame 100 and does not return, the count is 1 there and 15 on
  // frame 114, when update sends the soldier on.
  if (tagged(anim_tags::firing_stand_tag)) pillar_check = true;
  if (pillar_check && !tagged(anim_tags::firing_stand_tag)) {
    sl::log::debug("print for fire, for pillar");
    if (firsttime_look_towards_player_bool) {
      face_player();
      firsttime_look_towards_player_bool = false;
    }
    ++fifteen_times_pillar;
    set(anim_params::crouch, false);
  }
}

// Off to another free firing position, giving back the one held.
void enemy_movement1::leave_position() {
  set(anim_params::after_fire_simple_run, true);
  // The speed is not set back in this class, so later walks keep it too.
  if (navmesh) navmesh->speed = k_run_on_speed;
  if (dest_positions* d = get_destination_position_script()) d->get_random_position_for_firing(*this, recieve_pos_firing);
}
