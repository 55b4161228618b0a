/*
 * Keeps one lock per wander point and gives soldiers a random free one, sending them on their way
 * at once. Every use of the locks first matches their number to the points.
 */
#include "actors/position_distributor.h"

#include "actors/enemy_movement1.h"
#include "actors/point_locks.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER(position_distributor)

void position_distributor::reflect(sl::TypeBuilder<position_distributor>& t) {
  t.field("wandering_pos", &position_distributor::wandering_pos);
  t.field("pos_free_lock_wand", &position_distributor::pos_free_lock_wand);
  t.field("counter_wand", &position_distributor::counter_wand);
  t.message("release_wand_pos", &position_distributor::release_wand_pos);
}

void position_distributor::awake() { pos_free_lock_wand.assign(wandering_pos.size(), 0); }

// A soldier may ask before this behaviour's first frame (same frame, earlier in the order).
void position_distributor::fit_locks() {
  // Growing the list keeps the locks already taken and adds the new ones as free.
  if (pos_free_lock_wand.size() != wandering_pos.size()) pos_free_lock_wand.resize(wandering_pos.size(), 0);
}

void position_distributor::get_random_position(enemy_movement1& soldier, int held) {
  fit_locks();
  // With locks 1, 0, 1 and held 0, only point 1 can be drawn, and the locks become 0, 1, 1.
  int drawn = point_locks::take(pos_free_lock_wand, held, random(), "position_distributor");
  if (drawn < 0) return;
  counter_wand = drawn;
  if (soldier.firing_mode_activated) return;
  // Target and index are stored before the move is requested, so both are in place when it runs.
  soldier.target_transform = wandering_pos[size_t(drawn)];
  soldier.recieve_pos_wand = drawn;
  soldier.move_next_target();
}

void position_distributor::release_wand_pos(int index) {
  fit_locks();
  point_locks::release(pos_free_lock_wand, index);
}
