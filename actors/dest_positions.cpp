/*
 * Hands out firing positions by index, with one lock per position that point_locks takes and
 * releases. Both entry points fit the locks to the list first, because the two vectors are
 * reflected separately and can differ in length.
 */
#include "actors/dest_positions.h"

#include "actors/enemy_movement1.h"
#include "actors/point_locks.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER(dest_positions)

void dest_positions::reflect(sl::TypeBuilder<dest_positions>& t) {
  t.field("dest_pos", &dest_positions::dest_pos);
  t.field("pos_free_lock_fired", &dest_positions::pos_free_lock_fired);
  t.field("counter_fired", &dest_positions::counter_fired);
  t.message("release_fire_pos", &dest_positions::release_fire_pos);
}

void dest_positions::awake() { pos_free_lock_fired.assign(dest_pos.size(), 0); }

void dest_positions::fit_locks() {
  // Resizing keeps the locks already taken and adds the new entries as free.
  if (pos_free_lock_fired.size() != dest_pos.size()) pos_free_lock_fired.resize(dest_pos.size(), 0);
}

void dest_positions::get_random_position_for_firing(enemy_movement1& soldier, int held) {
  fit_locks();
  int drawn = point_locks::take(pos_free_lock_fired, held, random(), "dest_positions");
  // A negative draw leaves the soldier uncalled and counter_fired unchanged.
  if (drawn < 0) return;
  counter_fired = drawn;
  soldier.set_next_firing_pos_for_firing(dest_pos[size_t(drawn)].get(), drawn);
}

void dest_positions::release_fire_pos(int index) {
  fit_locks();
  point_locks::release(pos_free_lock_fired, index);
}
