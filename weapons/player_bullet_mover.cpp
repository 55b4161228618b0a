/*
 * Flies a bullet straight to a fixed point and deals its damage there, with no test for anything
 * in between. start() rejects a bullet that cannot fly, and update() moves it and ends it on
 * arrival or timeout. Gun::flag_alarmed is shared by all bullets, so once one hit has raised the
 * alarm, later ones skip it while the flag stays set.
 */
#include "weapons/player_bullet_mover.h"

#include "actors/names.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "weapons/Gun.h"
#include "weapons/bullet_flight.h"

SL_REGISTER(player_bullet_mover)

namespace {
constexpr float k_speed = 300;  // metres per scaled second
}

void player_bullet_mover::reflect(sl::TypeBuilder<player_bullet_mover>& t) {
  t.field("target", &player_bullet_mover::target);
  t.field("target_object", &player_bullet_mover::target_object);
  t.field("damage_is", &player_bullet_mover::damage_is);
}

void player_bullet_mover::start() {
  rifle_ = world().find_component<Gun>();
  if (const char* why = bullet_flight::cannot_fly(target, k_speed)) {
    sl::log::warnf("{}: bullet removed: {}", world().path_of(object()), why);
    destroy(object());
    return;
  }
  transform().look_at(target);
}

void player_bullet_mover::alarm_enemies() {
  if (rifle_) {
    rifle_->alarm_enemies();
    return;
  }
  // A launcher level may carry no rifle: the soldiers are told as the rifle would tell them.
  for (sl::SceneObject* s : find_all_with_tag(tags::enemy_soldier)) world().send_message(*s, msg::start_shooting);
}

void player_bullet_mover::update() {
  if (is_destroying()) return;
  // move_towards stops exactly on the target, so an exact comparison works. It comes before the
  // move, so the hit lands one update after arrival: with 0.02 s frames a step is 6 m, and a 10 m
  // flight moves twice and deals its damage in the third update.
  if (transform().position() == target) {
    if (target_object && (target_object->compare_tag(tags::Enemy) || target_object->compare_tag(tags::enemy_soldier))) {
      world().send_message(*target_object, msg::damage_is, damage_is);
      if (!Gun::flag_alarmed) {
        alarm_enemies();
        Gun::flag_alarmed = true;
      }
    }
    destroy(object());
    return;
  }
  const float dt = time().delta_time;
  transform().set_position(sl::move_towards(transform().position(), target, k_speed * dt));
  flown_ += dt;
  if (flown_ > bullet_flight::k_max_flight) {
    sl::log::warnf("{}: bullet removed: still flying after {} s", world().path_of(object()), bullet_flight::k_max_flight);
    destroy(object());
  }
}
