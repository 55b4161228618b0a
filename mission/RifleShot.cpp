// The mission controller's shot: the round along the scope's centre, the hit event handed to what
// it struck, the shoot tutorial's rule, the fire-rate counters, the fire and reload buttons and
// taking pickups and fork arrows.
#include "mission/RifleShot.h"

#include <algorithm>
#include <cmath>

#include "actors/AMBHittable.h"
#include "actors/AMBProjectile.h"
#include "actors/GameManager.h"
#include "actors/enemy_damage.h"
#include "actors/names.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "frontend/tutorials.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPickup.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypointArrow.h"
#include "mission/AMBWeapon.h"
#include "mission/hit_marker.h"
#include "mission/names.h"

namespace Ambush {

// Fires one round for the player if the weapon's counter has filled up. `count_fire_rate` refills
// that counter: with a `fireRate` of 0.5 and frames of 0.25 s it goes 0, 0.25, 0.5, and the next
// shot is accepted two frames later. The counter is reset before the ammo is looked at, so pulling
// the trigger on an empty weapon costs the same wait.
void RifleShot::fire(AMBPlayer* player) {
  if (!player || player->isDead) return;
  AMBWeapon* weapon = player->current();
  if (!weapon) return;
  if (weapon->fireRateCount < weapon->fireRate) return;
  weapon->fireRateCount = 0;

  if (weapon->ammoCount > 0) {
    weapon->ammoCount -= 1;
    player->shotCount += 1;
    player->shoot_btn_called();

    if (player->crosshair) {
      if (auto* anim = player->crosshair->get_component<sl::Animation>()) {
        // On mobile the crosshair image is shown only around a shot; `count_fire_rate` turns it
        // off again once the counter is full.
        if (c_.isMobile) {
          if (auto* image = player->crosshair->get_component<sl::Image>()) image->set_enabled(true);
        }
        anim->stop();
        anim->play();
      }
    }

    auto* physics = c_.world().service<sl::Physics>();
    sl::Camera* cam = c_.scopeCamera.get();
    std::vector<sl::Vec3> struck;
    // Without physics or a scope camera no pellet is cast, yet the round is spent and the recoil
    // and sound still follow.
    for (int pellet = 0; pellet < weapon->pelletsPerShot && physics && cam; ++pellet) {
      // Must stay the same sum as `ScopeAim::centre_ray`, or the scope marker and the shot would
      // part. The half is cut to a whole pixel: a width of 1281 with an offset of 100 gives x =
      // 740.
      const sl::Vec2 centre{float(int(cam->pixel_width()) / 2) + cam->pixel_x(), float(int(cam->pixel_height()) / 2) + cam->pixel_y()};
      const sl::Ray ray = cam->screen_point_to_ray(centre);
      // For a projectile weapon `hitRange` becomes the projectile's `hitArea` below, so it cannot
      // also limit the ray; a fixed reach is used instead.
      const float range = weapon->projectile ? 10000.0f : weapon->hitRange;
      const auto hit = physics->raycast(ray.origin, ray.direction, range, sl::Physics::k_default_mask);
      if (!hit || !hit->object) continue;
      struck.push_back(hit->point);
      GameManager::total_bullets_fired += 1;
      if (!weapon->projectile) {
        // A framework hittable shows the hit and remembers the shooter; the round's damage is
        // the hit event's, below.
        if (hit->object->get_component_in_parent<AMBHittable>()) {
          c_.world().send_message_upwards(*hit->object, msg::HitObject, sl::Variant(*hit));
          c_.world().send_message_upwards(*hit->object, msg::SetHitter, sl::Variant(static_cast<sl::Component*>(player)));
        }
        resolve(*hit, player);
      } else {
        sl::Vec3 from = ray.origin;
        if (player->weaponMuzzle) from = player->weaponMuzzle->transform().position();
        sl::SceneObject* shot = c_.instantiate(weapon->projectile->object(), from, sl::quat_identity());
        auto* projectile = shot ? shot->get_component<AMBProjectile>() : nullptr;
        if (projectile) {
          // `lround` has no defined result for NaN or values out of range, so a non-finite damage
          // becomes 0 and the rest is held within what an `int` can take. A damage of 2.5 rounds
          // to 3.
          const float damage = std::isfinite(weapon->damage) ? std::clamp(weapon->damage, -1e9f, 1e9f) : 0.0f;
          projectile->damage = int(std::lround(damage));
          projectile->hitArea = weapon->hitRange;
        }
        // The hit is resolved at once from the ray, without waiting for the projectile to arrive.
        resolve(*hit, player);
        if (shot) {
          if (projectile) projectile->currentTarget = hit->object;
          shot->transform().look_at(hit->point);
          if (projectile) projectile->shotByPlayer = player;
        }
      }
    }

    effects(struck);

    // Stays 1 without a canvas. The upward kick grows with the canvas scale: a `recoil.y` of 6 at
    // scale 2 kicks by 12.
    float scale_x = 1, scale_y = 1;
    if (c_.gameCanvas) {
      if (auto* canvas = c_.gameCanvas->get_component<sl::Canvas>()) scale_x = scale_y = canvas->scale_factor();
    }
    const float kick_x = c_.random().range(-(weapon->recoil.x * scale_x), weapon->recoil.x);
    player->add_recoil(sl::Vec3(kick_x, weapon->recoil.y * scale_y, 0));

    if (c_.soundSource && weapon->soundShoot) {
      // The pitch follows the time scale, so a shot in slow motion sounds lower.
      c_.soundSource->pitch = c_.world().time().time_scale;
      c_.soundSource->play_one_shot(weapon->soundShoot, 2);
    }
  }

  // Tested after the shot and not as its alternative: the round that takes `ammoCount` from 1 to 0
  // starts the reload in the same call.
  if (weapon->ammoCount <= 0) {
    player->realod_called();
    c_.start_routine(c_.DoReload(), "DoReload");
    if (c_.soundSource && weapon->soundEmpty) {
      c_.soundSource->pitch = c_.world().time().time_scale;
      c_.soundSource->play_one_shot(weapon->soundEmpty);
    }
  }
}

// Builds a fresh event from the ray's result. The damage is the controller's fixed round damage,
// not the weapon's own, which only goes to a projectile. The head flag looks at the struck
// collider's own tag, so a head shape has to carry the tag itself.
HitEvent RifleShot::hit_event(const sl::RaycastHit& hit, AMBPlayer* shooter) {
  HitEvent event;
  event.point = hit.point;
  event.normal = hit.normal;
  event.distance = hit.distance;
  event.collider = hit.object;
  if (hit.object) event.root = &hit.object->transform().root().object();
  event.shooter = shooter;
  event.controller = &c_;
  event.damage = AMBGameController::k_round_damage;
  event.head = hit.object && hit.object->compare_tag(tags::head);
  return event;
}

// Applies one hit: first the tutorial's rule, then the normal delivery to whatever was struck.
// `fire` calls it once for each pellet that hit an object.
void RifleShot::resolve(const sl::RaycastHit& hit, AMBPlayer* shooter) {
  sl::SceneObject* struck = hit.object.get();
  if (!struck) return;
  sl::SceneObject& root = struck->transform().root().object();

  // The shoot tutorial's rule first. A soldier struck during it takes the hit here and again
  // below (counted twice, as the design has it; the second finds it dead when the first killed).
  if (tutorials::IsShootTut) {
    // Only the topmost object is asked here, whereas `deliver_hit` below climbs from the collider.
    if (auto* soldier = root.get_component<enemy_damage>()) {
      HitEvent event = hit_event(hit, shooter);
      soldier->answer_hit(event);
    } else {
      // Anything but a soldier ends the tutorial step, and the targeted enemy, if there is one,
      // takes the damage as though it had been struck.
      GameManager::total_accurate_bullets += 1;
      if (c_.TartgettedEnemy) c_.GiveEnemyDamage(c_.TartgettedEnemy.get());
      tutorials::IsShootTut = false;
    }
  }

  // Whatever was struck answers for itself: soldiers, scenery, and later barrels and civilians.
  HitEvent event = hit_event(hit, shooter);
  // A new event, because answers receive it by reference and may have changed the tutorial's one.
  sl::SceneObject* taker = deliver_hit(event);
  // The marker is for soldiers alone; scenery that takes the hit shows none.
  if (taker && taker->get_component<enemy_damage>()) {
    if (sl::SceneObject* marker = c_.world().find_with_tag(tags::hit_marker))
      if (auto* m = marker->get_component<hit_marker>()) m->show();
  }
}

// Spawns the visuals from the scope camera's pose. Each template is optional, and the tracer comes
// last so that its absence skips nothing else.
void RifleShot::effects(const std::vector<sl::Vec3>& struck) {
  sl::Camera* cam = c_.scopeCamera.get();
  if (!cam) return;
  sl::World& w = c_.world();
  const sl::Transform& eye = cam->transform();
  const sl::Vec3 fwd = eye.forward(), up = eye.up(), right = eye.right();
  // Where the rifle's muzzle is, a metre ahead of the eye and just under the scope.
  const sl::Vec3 muzzle = eye.position() + fwd * 1.0f - up * 0.12f + right * 0.04f;
  const sl::Quat facing = sl::look_rotation(fwd, up);
  if (sl::SceneObject* flash = w.load_template(fx_templates::muzzle_flash)) w.instantiate(*flash, muzzle, facing);
  if (sl::SceneObject* casing = w.load_template(fx_templates::shell_casing)) {
    if (sl::SceneObject* c = w.instantiate(*casing, eye.position() + right * 0.16f - up * 0.14f + fwd * 0.35f, facing))
      if (auto* body = c->get_component<sl::Rigidbody>()) body->add_force(right * 1.6f + up * 1.2f, sl::ForceMode::velocity_change);
  }
  sl::SceneObject* tracer = w.load_template(fx_templates::tracer);
  if (!tracer) return;
  for (const sl::Vec3& to : struck) {
    // The streak starts a few metres out, so it crosses the lens instead of filling it.
    const sl::Vec3 along = to - muzzle;
    const float length = glm::length(along);
    // The streak starts 3 m out, so this leaves it at least 1 m long, and it also keeps the
    // division below away from zero.
    if (length < 4.0f) continue;
    const sl::Vec3 dir = along / length;
    if (sl::SceneObject* t = w.instantiate(*tracer, muzzle + dir * 3.0f, sl::look_rotation(dir, up))) {
      sl::Vec3 scale = t->transform().local_scale();
      // Only the length changes; the template keeps its thickness. A point 10 m from the muzzle
      // gives 10 - 3 = 7.
      scale.z = length - 3.0f;
      t->transform().set_local_scale(scale);
    }
  }
}

// Casts from the main camera through the player's aim position, not along the scope as `fire`
// does. The struck object itself must hold the pickup or arrow component, though the message then
// climbs its parents.
void RifleShot::pick_up(AMBPlayer* player) {
  if (!player) return;
  sl::Camera* main = c_.main_camera();
  auto* physics = c_.world().service<sl::Physics>();
  if (!main || !physics) return;
  const sl::Ray ray = main->screen_point_to_ray({player->aimPosition.x, player->aimPosition.y});
  const auto hit = physics->raycast(ray.origin, ray.direction, 1000, sl::Physics::k_default_mask);
  if (!hit || !hit->object) return;
  sl::SceneObject& taken = *hit->object;
  if (taken.get_component<AMBPickup>() || taken.get_component<AMBWaypointArrow>())
    c_.world().send_message_upwards(taken, msg::Pickup, sl::Variant(static_cast<sl::Component*>(player)));
}

void RifleShot::count_fire_rate() {
  for (AMBPlayer* p : {c_.playerObject.get(), c_.player2Object.get()}) {
    if (!p) continue;
    AMBWeapon* weapon = p->current();
    if (!weapon) continue;
    // The same comparison that `fire` refuses on, so the counter stops growing as soon as a shot
    // would be accepted.
    if (weapon->fireRateCount < weapon->fireRate) {
      weapon->fireRateCount += c_.time().delta_time;
    } else if (c_.isMobile && p->crosshair) {
      if (auto* image = p->crosshair->get_component<sl::Image>(); image && image->enabled()) image->set_enabled(false);
    }
  }
}

// Player one's button names serve both players, and player one being in cover stops the input for
// both.
void RifleShot::buttons() {
  AMBPlayer* p1 = c_.playerObject.get();
  if (!p1 || p1->hidingObject) return;  // in cover the buttons belong to the cover
  sl::Input& in = c_.input();
  auto fires = [&](AMBWeapon* w) {
    // An automatic weapon fires while the button is held, any other only on the frame it goes
    // down.
    return w && ((!w->autoFire && in.get_button_down(p1->shootButton)) || (w->autoFire && in.get_button(p1->shootButton)));
  };
  AMBPlayer* p2 = c_.player2Object.get();
  AMBPlayer* chosen = p1;
  if (c_.isMobile && p2 && !p2->isDead) {
    // The half of the screen under the pointer picks the shooter: on a width of 1280, x = 641 is
    // player two and x = 640 still player one.
    const bool right = in.mouse_position().x > 0.5f * float(c_.world().screen_width());
    chosen = right ? p2 : p1;
    AMBWeapon* w = chosen->current();
    if (fires(w)) fire(chosen);
    else if (w && w->ammoCount < 1 && in.get_button_down(p1->reloadButton)) chosen->Reload(true);
  } else {
    AMBWeapon* w = p1->current();
    if (fires(w)) {
      // Nested so that a press refused here does not fall through to the reload branch.
      if (c_.canTapAnywhereOnScreen) fire(p1);
    } else if (w && w->ammoCount < 1 && in.get_button_down(p1->reloadButton)) {
      p1->Reload(true);
    }
  }
  // Runs on each frame the button is held, whether or not a shot left, so pickups do not depend on
  // ammo or the fire rate.
  if (in.get_button(p1->shootButton)) pick_up(chosen);
}

}  // namespace Ambush
