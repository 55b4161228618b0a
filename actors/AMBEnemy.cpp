/*
 * Drives an enemy from aiming to the blow. Each frame update turns it to the player, asks
 * may_attack, counts the delay down and takes the current AMBAttackType: one with a projectile
 * goes straight to play_attack, one without starts CloseDistance, which ends there too.
 * ExecuteAttack then launches the shot or deals the melee damage, either at once or later at the
 * clip's event, so it checks the conditions again. The player and controller references are
 * static, shared between enemies, and find_player refills them when empty.
 */
#include "actors/AMBEnemy.h"

#include <cmath>

#include "actors/AMBAttackType.h"
#include "actors/AMBFlier.h"
#include "actors/AMBProjectile.h"
#include "actors/GameManager.h"
#include "engine/anim/animator.h"
#include "engine/core/reflect_codecs.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"

SL_REGISTER_AS(Ambush::AMBEnemy, AMBEnemy)

namespace Ambush {

sl::Ref<AMBGameController> AMBEnemy::gameController;
sl::Ref<AMBPlayer> AMBEnemy::playerObject;
sl::Ref<sl::SceneObject> AMBEnemy::playerTransform;

namespace {
constexpr const char* k_attack_event = "ExecuteAttack";
}

void AMBEnemy::reflect(sl::TypeBuilder<AMBEnemy>& t) {
  t.static_field("gameController", &AMBEnemy::gameController);
  t.static_field("playerObject", &AMBEnemy::playerObject);
  t.static_field("playerTransform", &AMBEnemy::playerTransform);
  t.field("enemyBody", &AMBEnemy::enemyBody);
  t.field("enemyHead", &AMBEnemy::enemyHead);
  t.field("muzzles", &AMBEnemy::muzzles);
  t.field("isSpawned", &AMBEnemy::isSpawned);
  t.field("lastPosition", &AMBEnemy::lastPosition);
  t.field("spawnEffect", &AMBEnemy::spawnEffect);
  t.field("attackDelayRange", &AMBEnemy::attackDelayRange);
  t.field("attackDelayCount", &AMBEnemy::attackDelayCount);
  t.field("attackTypes", &AMBEnemy::attackTypes);
  t.field("currentAttack", &AMBEnemy::currentAttack);
  t.field("isAttacking", &AMBEnemy::isAttacking);
  t.field("randomAttackType", &AMBEnemy::randomAttackType);
  t.field("waypoint", &AMBEnemy::waypoint);
  t.message("ExecuteAttack", &AMBEnemy::ExecuteAttack);
  t.message("EnemyDead", &AMBEnemy::EnemyDead);
  t.routine("CloseDistance", &AMBEnemy::CloseDistance);
}

void AMBEnemy::awake() {
  if (!isSpawned) object().set_active(false);
}

// The order matters: playerTransform is taken from playerObject, so the player has to be looked up
// first.
void AMBEnemy::find_player() {
  if (!gameController) gameController = world().find_component<AMBGameController>();
  if (!playerObject) playerObject = world().find_component<AMBPlayer>();
  if (!playerTransform && playerObject) playerTransform = &playerObject->object();
}

void AMBEnemy::start() {
  find_player();
  lastPosition = transform().position();
  if (spawnEffect) instantiate(*spawnEffect, transform().position(), transform().rotation());
  draw_delay();
}

void AMBEnemy::draw_delay() { attackDelayCount = random().range(attackDelayRange.x, attackDelayRange.y); }

// Gives null for an index outside the list as well as for an empty entry, so callers must test the
// result.
AMBAttackType* AMBEnemy::attack() const {
  if (currentAttack < 0 || size_t(currentAttack) >= attackTypes.size()) return nullptr;
  return attackTypes[size_t(currentAttack)].get();
}

sl::Vec3 AMBEnemy::aim_point() const {
  if (playerObject && playerObject->playerHead) return playerObject->playerHead->transform().position();
  return playerTransform ? playerTransform->transform().position() : transform().position();
}

bool AMBEnemy::may_attack() const {
  // After the verdict no hazard may strike: a won mission's end wait must not turn into a loss.
  if (GameManager::game_over || (gameController && gameController->isGameOver)) return false;
  // Without a waypoint the controller is not needed, but with one set and no controller found the
  // answer below is no.
  if (!waypoint) return true;
  return gameController && gameController->currentWaypoint.get() == waypoint.get() && !gameController->playerMoving;
}

void AMBEnemy::update() {
  find_player();
  if (isDead || !playerTransform) return;

  const sl::Vec3 target = playerTransform->transform().position();
  if (enemyBody) {
    sl::Vec3 flat = target - enemyBody->transform().position();
    // Dropping the height keeps the body upright. A player straight above or below leaves no
    // direction to turn to, which the length test catches.
    flat.y = 0;
    if (glm::length(flat) > sl::k_epsilon) enemyBody->transform().set_rotation(sl::look_rotation(flat));
  }
  if (enemyHead) enemyHead->transform().look_at(aim_point());

  if (!may_attack()) {
    // The flag makes this clean-up run once, on the first frame of waiting; later frames only
    // return.
    if (!waiting_) {
      waiting_ = true;
      // A melee approach cut short leaves the flier held at 1000: it drifts again.
      if (isAttacking)
        if (auto* flier = get_component<AMBFlier>()) flier->moveDelayCount = 1;
      stop_routine("CloseDistance");
      stop_routine("AttackAtEvent");
      // A stopped CloseDistance never reaches its own last lines, so the flag is cleared here;
      // left set, it would block every later attack.
      isAttacking = false;
    }
    return;
  }
  if (waiting_) {
    waiting_ = false;
    draw_delay();
  }

  attackDelayCount -= time().delta_time;
  // The count goes on falling below zero during a melee approach, which is why CloseDistance draws
  // a new delay when it ends.
  if (attackDelayCount > 0 || isAttacking || !playerObject || playerObject->isDead) return;
  AMBAttackType* kind = attack();
  if (!kind) {
    // An empty or broken attack list: nothing to do but wait again.
    draw_delay();
    return;
  }
  isAttacking = true;
  if (kind->projectile) {
    play_attack(*kind);
    // The next delay runs from the start of the animation, not from the launch, which may follow
    // later at the clip's event.
    draw_delay();
    isAttacking = false;
  } else {
    start_routine(CloseDistance(), "CloseDistance");
  }
}

// Ensures that a started animation leads to one ExecuteAttack. Without a playable state or an
// event to wait for, it calls it directly; with the animator on this same object it starts
// nothing, since the clip's event arrives as the reflected message.
void AMBEnemy::play_attack(const AMBAttackType& kind) {
  sl::Animator* animator = object().get_component_in_children<sl::Animator>();
  if (!animator || !animator->controller || !animator->play(kind.attackAnimation)) {
    ExecuteAttack();
    return;
  }
  const sl::AnimatorController& ctl = *animator->controller.get();
  const int state = ctl.find_state(kind.attackAnimation);
  const sl::AnimationClip* clip = state >= 0 ? ctl.states[size_t(state)].clip.get() : nullptr;
  const sl::AnimationEvent* event = nullptr;
  if (clip)
    for (const auto& e : clip->events)
      if (e.function == k_attack_event) {
        event = &e;
        break;
      }
  if (!event) {
    ExecuteAttack();
    return;
  }
  // The clip's event reaches the animator's own object; on a child it would miss the enemy.
  if (&animator->object() != &object()) {
    // The event's time is in clip seconds, so it is divided by the playback rate: an event at 0.6
    // with state speed 1.5 and animator speed 2 has rate 3 and fires after 0.2 seconds. The
    // absolute value keeps the delay positive for reversed playback, and a rate of 0 gives no
    // delay.
    const float rate = std::fabs(ctl.states[size_t(state)].speed * animator->speed);
    start_routine(AttackAtEvent(rate > 0 ? event->time / rate : 0), "AttackAtEvent");
  }
}

sl::Routine AMBEnemy::AttackAtEvent(float delay) {
  co_await sl::wait(delay);
  ExecuteAttack();
}

sl::Routine AMBEnemy::CloseDistance() {
  // A count of 1000 seconds keeps the flier from starting a new drift that would pull against the
  // approach.
  if (auto* flier = get_component<AMBFlier>()) flier->moveDelayCount = 1000;
  lastPosition = transform().position();
  AMBAttackType* kind = attack();
  // The fallbacks for a missing attack equal the defaults of AMBAttackType.
  const float range = kind ? kind->attackRange : 0.5f;
  const float speed = kind ? kind->attackSpeed : 10.0f;
  // The player may go (a scene change, a dead rig removed): the approach then ends.
  while (playerTransform && sl::distance(transform().position(), playerTransform->transform().position()) > range) {
    const sl::Vec3 to = playerTransform->transform().position();
    // The step is a fraction of the remaining way, not a distance: at speed 10 and a frame of 0.02
    // seconds it covers 0.2 of it, so the approach slows as it nears the player.
    transform().set_position(sl::slerp(transform().position(), to, time().delta_time * speed));
    co_await sl::next_frame();
  }
  // A melee blow that is carried out lets the flier go in ExecuteAttack; with no player or no
  // attack left, the other branch does it.
  if (playerTransform && kind) play_attack(*kind);
  else if (auto* flier = get_component<AMBFlier>()) flier->moveDelayCount = 1;
  draw_delay();
  isAttacking = false;
}

void AMBEnemy::ExecuteAttack() {
  // The call may come from an event or a wait that began before the enemy died or was switched
  // off.
  if (isDead || !object().active_in_hierarchy()) return;
  find_player();
  // A late animation event: the player died, left the waypoint, or the mission ended meanwhile.
  if ((playerObject && playerObject->isDead) || !may_attack()) return;
  AMBAttackType* kind = attack();
  if (!kind) return;

  if (kind->projectile) {
    // The enemy's own transform serves as the muzzle when the list is empty or the picked entry
    // is.
    sl::Transform* from = &transform();
    const int pick = random().index(muzzles.size());
    if (pick >= 0 && muzzles[size_t(pick)]) from = &muzzles[size_t(pick)]->transform();
    if (sl::SceneObject* shot = instantiate(kind->projectile->object(), from->position(), from->rotation())) {
      if (auto* p = shot->get_component<AMBProjectile>()) {
        // The numbers go onto the clone, so the template keeps its own values for other attacks
        // that share it.
        p->damage = kind->attackDamage;
        p->hitArea = kind->attackRange;
        p->speed = kind->attackSpeed;
        p->hurtEffect = kind->hurtEffect;
        p->currentTarget = playerTransform;
      }
      // The projectile flies along its own forward axis, so this turn sets its course; the
      // muzzle's rotation is only the starting value.
      if (playerTransform) shot->transform().look_at(aim_point());
    }
  } else {
    // The player's own loss shows the flash, once per hurt time (see the header).
    if (playerObject && !playerObject->isDead && playerObject->hurtTimeCount <= 0) playerObject->ChangeHealth(-kind->attackDamage);
    if (auto* flier = get_component<AMBFlier>()) flier->moveDelayCount = 1;
  }

  // The next attack is chosen only after this one was carried out, as the early returns above
  // leave the index alone. In order, three attacks run 0, 1, 2, 0; at random, the lower bound of 0
  // covers a negative pick.
  if (randomAttackType) {
    currentAttack = std::max(random().index(attackTypes.size()), 0);
  } else if (!attackTypes.empty()) {
    currentAttack = (currentAttack + 1) % int(attackTypes.size());
  }
}

void AMBEnemy::EnemyDead() {
  // An enemy can die before its first update, so the controller is looked up here as well.
  find_player();
  if (!gameController) return;
  // Only an enemy the waypoint lists counts among its enemies; a hazard kept off the list must
  // not let the player move on with soldiers still standing.
  if (gameController->waypoint_listing(object())) gameController->RemoveElementFromArray(&object(), false);
}

}  // namespace Ambush
