// Mission controller: the designed shot, reload and damage entry points; the work is RifleShot's.
#include <algorithm>

#include "actors/GameManager.h"
#include "actors/enemy_damage.h"
#include "engine/anim/animator.h"
#include "frontend/game_data.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"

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

void AMBGameController::Shoot(AMBPlayer* player) { shot_.fire(player); }

sl::Routine AMBGameController::DoReload() {
  // The stored damage level divides the wait; a level below 1 (never written, or bad data) counts as 1.
  const int level = std::max(game_data::Instance(world())->ist_damage, 1);
  co_await sl::wait(1.5f / float(level));
  if (AMBPlayer* p = playerObject.get()) {
    p->Reload(true);
    p->relaod_complete();
  }
}

void AMBGameController::CheckForBulletHits(const sl::RaycastHit& hit) { shot_.resolve(hit, playerObject.get()); }

void AMBGameController::GiveEnemyDamage(sl::SceneObject* enemy) {
  if (!enemy) return;
  if (auto* soldier = enemy->get_component<enemy_damage>()) soldier->damage_is(k_round_damage);
  if (GameManager::played_level() > 4 && canAlertEnemies) {
    canAlertEnemies = false;
    AlertEnemies();
  }
}

void AMBGameController::PickUpItem(AMBPlayer* player) { shot_.pick_up(player); }

}  // namespace Ambush
