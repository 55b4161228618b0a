/*
 * Moves a bullet to its given point and deals its damage in the same update in which it gets
 * there. The point and the target come by message, and the point must be set before start(), which
 * removes a bullet still aimed at the origin. From then on update() ends the flight by arrival or
 * by timeout.
 */
#include "weapons/simple_bullet_mover.h"

#include <cmath>

#include "actors/names.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "weapons/bullet_flight.h"
#include "weapons/bullet_manager.h"

SL_REGISTER(simple_bullet_mover)

namespace {
// The designed target tag; soldiers and vehicles, which the golden bullet this mover stands in
// for is launched at, count too.
constexpr sl::Tag k_enemy{"enemy"};
}  // namespace

void simple_bullet_mover::reflect(sl::TypeBuilder<simple_bullet_mover>& t) {
  t.field("final_target", &simple_bullet_mover::final_target);
  t.field("final_gb", &simple_bullet_mover::final_gb);
  t.field("speed_of_bullet", &simple_bullet_mover::speed_of_bullet).range(0.01, 1e6);
  t.message("set_final_target", &simple_bullet_mover::set_final_target);
  t.message("set_final_gb", &simple_bullet_mover::set_final_gb);
}

void simple_bullet_mover::set_final_target(sl::Vec3 target) { final_target = target; }

void simple_bullet_mover::set_final_gb(sl::SceneObject* gb) {
  // A null leaves any earlier target in place.
  if (gb) final_gb = gb;
}

void simple_bullet_mover::start() {
  if (const char* why = bullet_flight::cannot_fly(final_target, speed_of_bullet)) {
    sl::log::warnf("{}: bullet removed: {}", world().path_of(object()), why);
    destroy(object());
  }
}

void simple_bullet_mover::update() {
  if (world().clock().frozen() || is_destroying()) return;
  const float dt = time().delta_time;
  transform().set_position(sl::move_towards(transform().position(), final_target, speed_of_bullet * dt));
  // The test follows the move, so arrival is handled at once. At 1000 m/s and 0.02 s a frame, a 50
  // m flight takes steps of 20, 20 and 10 m and hits in the third update.
  if (transform().position() != final_target) {
    flown_ += dt;
    if (flown_ > bullet_flight::k_max_flight) {
      sl::log::warnf("{}: bullet removed: still flying after {} s", world().path_of(object()), bullet_flight::k_max_flight);
      destroy(object());
    }
    return;
  }
  // The damage is read from the manager on arrival, not at launch. An empty target or one without
  // these tags takes none, and the bullet is removed all the same.
  if (final_gb && (final_gb->compare_tag(k_enemy) || final_gb->compare_tag(tags::enemy_soldier) || final_gb->compare_tag(tags::Enemy)))
    world().send_message(*final_gb, msg::damage_is, bullet_manager::Instance(world())->bullet_damage_capacity);
  destroy(object());
}
