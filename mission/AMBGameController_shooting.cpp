// Mission controller: the shot along the scope's centre, reload, hit resolution by what was hit,
// the damage sent to soldiers, and taking pickups and fork arrows.
#include <algorithm>

#include "actors/GameManager.h"
#include "actors/enemy_damage.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/ui/canvas.h"
#include "frontend/InGameGUI.h"
#include "frontend/game_data.h"
#include "frontend/tutorials.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPickup.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "mission/AMBWaypointArrow.h"
#include "mission/AMBWeapon.h"

namespace Ambush {

void AMBGameController::DoShoot() {
  // After the end, or while time stands still, the trigger does nothing.
  if (isGameOver || time().time_scale <= 0) return;
  if (scopeParent) {
    if (auto* animator = scopeParent->get_component<sl::Animator>()) {
      animator->set_enabled(true);
      animator->set_trigger("Fire");
    }
  }
  Shoot(playerObject.get());
}

void AMBGameController::Shoot(AMBPlayer* player) {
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
        if (isMobile) {
          if (auto* image = player->crosshair->get_component<sl::Image>()) image->set_enabled(true);
        }
        anim->stop();
        anim->play();
      }
    }

    auto* physics = world().service<sl::Physics>();
    sl::Camera* cam = scopeCamera.get();
    for (int pellet = 0; pellet < weapon->pelletsPerShot && physics && cam; ++pellet) {
      const sl::Vec2 centre{float(int(cam->pixel_width()) / 2) + cam->pixel_x(), float(int(cam->pixel_height()) / 2) + cam->pixel_y()};
      const sl::Ray ray = cam->screen_point_to_ray(centre);
      const float range = weapon->projectile ? 10000.0f : weapon->hitRange;
      const auto hit = physics->raycast(ray.origin, ray.direction, range, sl::Physics::k_default_mask);
      if (!hit || !hit->object) continue;
      GameManager::total_bullets_fired += 1;
      if (!weapon->projectile) {
        // Later: framework hittables (`AMBHittable`) hear "HitObject" and "SetHitter" here.
        CheckForBulletHits(*hit);
      } else {
        sl::Vec3 from = ray.origin;
        if (player->weaponMuzzle) from = player->weaponMuzzle->transform().position();
        if (sl::SceneObject* shot = instantiate(*weapon->projectile, from, sl::quat_identity())) shot->transform().look_at(hit->point);
        // Later: the projectile (`AMBProjectile`) takes its damage, hit area, target and shooter here.
        CheckForBulletHits(*hit);
      }
    }

    float scale_x = 1, scale_y = 1;
    if (gameCanvas) {
      if (auto* canvas = gameCanvas->get_component<sl::Canvas>()) scale_x = scale_y = canvas->scale_factor();
    }
    const float kick_x = random().range(-(weapon->recoil.x * scale_x), weapon->recoil.x);
    player->currentRecoil += sl::Vec3(kick_x, weapon->recoil.y * scale_y, 0);

    if (soundSource && weapon->soundShoot) {
      soundSource->pitch = world().time().time_scale;
      soundSource->play_one_shot(weapon->soundShoot, 2);
    }
  }

  if (weapon->ammoCount <= 0) {
    player->realod_called();
    start_routine(DoReload(), "DoReload");
    if (soundSource && weapon->soundEmpty) {
      soundSource->pitch = world().time().time_scale;
      soundSource->play_one_shot(weapon->soundEmpty);
    }
  }
}

sl::Routine AMBGameController::DoReload() {
  // The stored damage level divides the wait; a level below 1 (never written, or bad data) counts as 1.
  const int level = std::max(game_data::Instance(world())->ist_damage, 1);
  co_await sl::wait(1.5f / float(level));
  if (AMBPlayer* p = playerObject.get()) {
    p->Reload(true);
    p->relaod_complete();
  }
}

void AMBGameController::CheckForBulletHits(const sl::RaycastHit& hit) {
  sl::SceneObject* struck = hit.object.get();
  if (!struck) return;
  sl::SceneObject& root = struck->transform().root().object();
  InGameGUI* gui = ingamegui_obj ? ingamegui_obj->get_component<InGameGUI>() : nullptr;

  auto hit_soldier = [&](enemy_damage& soldier) {
    GameManager::total_accurate_bullets += 1;
    // Soldiers of a waypoint the player has not reached yet cannot be hurt (the hit still counts
    // as accurate); soldiers left behind at a waypoint already passed can.
    sl::SceneObject* home = soldier.my_waypoint ? soldier.my_waypoint.get() : waypoint_listing(root);
    if (!isCutSceneLevel && !waypoint_reached_before(home)) return;
    GiveEnemyDamage(&root);
    if (struck->compare_tag("head")) {
      struck->set_tag("Untagged");  // the same head never scores twice
      if (gui) gui->do_headshot_things(soundplayer.get());
    }
  };

  if (tutorials::IsShootTut) {
    if (auto* soldier = root.get_component<enemy_damage>()) {
      hit_soldier(*soldier);
    } else {
      GameManager::total_accurate_bullets += 1;
      if (TartgettedEnemy) GiveEnemyDamage(TartgettedEnemy.get());
      tutorials::IsShootTut = false;
    }
  }

  if (auto* soldier = root.get_component<enemy_damage>()) {
    hit_soldier(*soldier);
    return;
  }
  if (struck->compare_tag("explosion_barrel") || root.compare_tag("explosion_barrel")) {
    // Later: the barrel's `on_barrel_explode.explode_barrel()`.
    return;
  }
  if (struck->compare_tag("environment") || root.compare_tag("environment")) {
    sl::Vec3 toward_player{0};
    if (playerObject) toward_player = sl::normalized(playerObject->transform().position() - hit.point);
    if (bulletHole) {
      if (sl::SceneObject* hole = instantiate(*bulletHole, hit.point, sl::quat_identity()))
        hole->transform().set_position(hit.point + toward_player * 0.01f);
    }
    if (bulletHoleParticles) instantiate(*bulletHoleParticles, hit.point, sl::quat_identity());
    return;
  }
  // Later: a hit `Civilian` (on the object or a parent) dies.
}

void AMBGameController::GiveEnemyDamage(sl::SceneObject* enemy) {
  if (!enemy) return;
  if (auto* soldier = enemy->get_component<enemy_damage>()) soldier->damage_is(500);
  if (GameManager::played_level() > 4 && canAlertEnemies) {
    canAlertEnemies = false;
    AlertEnemies();
  }
}

void AMBGameController::PickUpItem(AMBPlayer* player) {
  if (!player) return;
  sl::Camera* main = main_camera();
  auto* physics = world().service<sl::Physics>();
  if (!main || !physics) return;
  const sl::Ray ray = main->screen_point_to_ray({player->aimPosition.x, player->aimPosition.y});
  const auto hit = physics->raycast(ray.origin, ray.direction, 1000, sl::Physics::k_default_mask);
  if (!hit || !hit->object) return;
  sl::SceneObject& taken = *hit->object;
  if (taken.get_component<AMBPickup>() || taken.get_component<AMBWaypointArrow>())
    world().send_message_upwards(taken, "Pickup", sl::Variant(static_cast<sl::Component*>(player)));
}

void AMBGameController::fire_rate_counters() {
  for (AMBPlayer* p : {playerObject.get(), player2Object.get()}) {
    if (!p) continue;
    AMBWeapon* weapon = p->current();
    if (!weapon) continue;
    if (weapon->fireRateCount < weapon->fireRate) {
      weapon->fireRateCount += time().delta_time;
    } else if (isMobile && p->crosshair) {
      if (auto* image = p->crosshair->get_component<sl::Image>(); image && image->enabled()) image->set_enabled(false);
    }
  }
}

void AMBGameController::button_handling() {
  AMBPlayer* p1 = playerObject.get();
  if (!p1 || p1->hidingObject) return;  // in cover the buttons belong to the cover
  sl::Input& in = input();
  auto fires = [&](AMBWeapon* w) {
    return w && ((!w->autoFire && in.get_button_down(p1->shootButton)) || (w->autoFire && in.get_button(p1->shootButton)));
  };
  AMBPlayer* p2 = player2Object.get();
  AMBPlayer* chosen = p1;
  if (isMobile && p2 && !p2->isDead) {
    const bool right = in.mouse_position().x > 0.5f * float(world().screen_width());
    chosen = right ? p2 : p1;
    AMBWeapon* w = chosen->current();
    if (fires(w)) Shoot(chosen);
    else if (w && w->ammoCount < 1 && in.get_button_down(p1->reloadButton)) chosen->Reload(true);
  } else {
    AMBWeapon* w = p1->current();
    if (fires(w)) {
      if (canTapAnywhereOnScreen) Shoot(p1);
    } else if (w && w->ammoCount < 1 && in.get_button_down(p1->reloadButton)) {
      p1->Reload(true);
    }
  }
  if (in.get_button(p1->shootButton)) PickUpItem(chosen);
}

}  // namespace Ambush
