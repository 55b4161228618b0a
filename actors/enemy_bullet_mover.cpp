/*
 * Flies a projectile to a fixed point and hurts the player in two ways. Contact on the way, found
 * by a ray along each frame's step or by the trigger, sends damage once and does not end the
 * flight. Reaching the point runs arrive(), which applies its own damage and removes the object.
 * awake() schedules expire() whether or not a target is set.
 */
#include "actors/enemy_bullet_mover.h"

#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "mission/names.h"
#include "weapons/names.h"

SL_REGISTER(enemy_bullet_mover)

namespace {
// The object tagged "Player" that a collider belongs to: itself or its root; null for others.
sl::SceneObject* player_of(sl::SceneObject& o) {
  if (o.compare_tag(tags::Player)) return &o;
  // Only the collider's object and the top of its hierarchy are tested, so a tag on an object
  // between them is not seen.
  sl::SceneObject& root = o.transform().root().object();
  return root.compare_tag(tags::Player) ? &root : nullptr;
}
}  // namespace

void enemy_bullet_mover::reflect(sl::TypeBuilder<enemy_bullet_mover>& t) {
  t.field("target", &enemy_bullet_mover::target);
  t.field("damage", &enemy_bullet_mover::damage);
  t.field("is_rocket", &enemy_bullet_mover::is_rocket);
  t.field("player", &enemy_bullet_mover::player);
  t.field("life_time", &enemy_bullet_mover::life_time);
  t.message("expire", &enemy_bullet_mover::expire);
}

void enemy_bullet_mover::awake() {
  if (target != sl::Vec3(0)) aimed_ = true;
  // Zero, negative and NaN lifetimes all fail this test and become 10 seconds.
  invoke("expire", life_time > 0 ? life_time : 10.0f);
}

void enemy_bullet_mover::set_target(const sl::Vec3& point) {
  target = point;
  aimed_ = true;
}

void enemy_bullet_mover::start() {
  player = find_with_tag(tags::Player);
  // A target closer than 0.0001 units gives no usable direction, so the rotation is kept.
  if (aimed_ && glm::length(target - transform().position()) > 1e-4f) transform().look_at(target);
}

void enemy_bullet_mover::expire() { destroy(object()); }

void enemy_bullet_mover::update() {
  if (!aimed_) return;
  const sl::Vec3 from = transform().position();
  if (from != target) {
    // A 0.02 s frame makes a step of 5 units.
    const sl::Vec3 to = sl::move_towards(from, target, k_speed * time().delta_time);
    transform().set_position(to);
    // At this speed a projectile crosses a body in less than a frame, so the path it flew this
    // frame is searched for the player as well as its own trigger's contacts.
    if (!touched_) {
      if (auto* physics = world().service<sl::Physics>()) {
        const sl::Vec3 step = to - from;
        const float len = glm::length(step);
        if (len > 1e-5f)
          for (const sl::RaycastHit& hit : physics->raycast_all(from, step, len, sl::Physics::k_all_layers)) {
            if (!hit.object) continue;
            if (sl::SceneObject* p = player_of(*hit.object)) {
              touched(*p);
              break;
            }
          }
      }
    }
    if (to != target) return;
  }
  arrive();
}

void enemy_bullet_mover::on_trigger_enter(sl::Collider& other) {
  if (sl::SceneObject* p = player_of(other.object())) touched(*p);
}

void enemy_bullet_mover::touched(sl::SceneObject& player_object) {
  // The ray and the trigger can both report the same pass, and a contact can still come in while
  // the object is being removed.
  if (touched_ || object().is_destroying()) return;
  touched_ = true;
  world().send_message(player_object, msg::make_damage, damage);
  if (is_rocket) {
    send_message(msg::show_explosion);
    send_message(msg::Active);
  }
}

void enemy_bullet_mover::arrive() {
  if (is_rocket) {
    send_message(msg::show_explosion);
    // The explosion is requested at every rocket arrival, but the damage depends on the draw.
    if (random().range(1, 5) == 3 && player) world().send_message(*player, msg::make_damage, k_rocket_damage);
  } else if (player) {
    // The cast drops the fraction: damage 2.7 sends -2, and 0.5 sends 0.
    world().send_message(*player, msg::ChangeHealth, int(-damage));
  }
  destroy(object());
}
