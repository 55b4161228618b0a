/*
 * Sends the messages that set the golden bullet's other components going: the shot's sound on
 * enabling, then the flight and the whistle from start.
 */
#include "weapons/golden_bullet_starter.h"

#include "engine/core/reflect_codecs.h"
#include "weapons/names.h"

SL_REGISTER(golden_bullet_starter)

namespace {
constexpr float k_muzzle_life = 1;    // scaled seconds
constexpr float k_barrel_life = 0.5f;
}  // namespace

void golden_bullet_starter::reflect(sl::TypeBuilder<golden_bullet_starter>& t) {
  t.field("barrel_obj", &golden_bullet_starter::barrel_obj);
  t.field("muzzle", &golden_bullet_starter::muzzle);
}

void golden_bullet_starter::on_enable() { send_message(msg::play_fire_sound); }

void golden_bullet_starter::start() {
  // Both parts are detached before start_moving goes out, since the flight moves this object and
  // would carry its children along.
  if (barrel_obj) barrel_obj->transform().set_parent(nullptr);
  if (muzzle) muzzle->transform().set_parent(nullptr);
  if (muzzle) {
    muzzle->set_active(true);
    // Destroyed separately because, once detached, it does not go with the bullet.
    destroy(*muzzle, k_muzzle_life);
  }
  send_message(msg::start_moving);
  if (barrel_obj) destroy(*barrel_obj, k_barrel_life);
  send_message(msg::play_moving_sound);
}
