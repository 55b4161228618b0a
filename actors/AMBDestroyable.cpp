/*
 * Keeps an object's health and carries out its death. ChangeHealth applies a signed change,
 * redraws the bar and calls Die once health is at or below zero; Die can also arrive directly as a
 * message. Both do nothing once isDead is set, so a death pays its bonus and drops its item once.
 */
#include "actors/AMBDestroyable.h"

#include "actors/AMBEnemy.h"
#include "engine/anim/animator.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "mission/AMBPlayer.h"

SL_REGISTER_AS(Ambush::AMBDestroyable, AMBDestroyable)

namespace Ambush {

void AMBDestroyable::reflect(sl::TypeBuilder<AMBDestroyable>& t) {
  t.field("health", &AMBDestroyable::health);
  t.field("healthMax", &AMBDestroyable::healthMax);
  t.field("healthBar", &AMBDestroyable::healthBar);
  t.field("deathEffect", &AMBDestroyable::deathEffect);
  t.field("currentDeathEffect", &AMBDestroyable::currentDeathEffect);
  t.field("isDead", &AMBDestroyable::isDead);
  t.field("bonus", &AMBDestroyable::bonus);
  t.field("bonusMultiplier", &AMBDestroyable::bonusMultiplier);
  t.field("itemDrops", &AMBDestroyable::itemDrops);
  t.field("dropOffset", &AMBDestroyable::dropOffset);
  t.field("dropChance", &AMBDestroyable::dropChance);
  t.message("ChangeHealth", &AMBDestroyable::ChangeHealth);
  t.message("Die", &AMBDestroyable::Die);
  t.message("SetBonusMultiplier", &AMBDestroyable::SetBonusMultiplier);
}

float AMBDestroyable::bar_fill() const {
  // Written as a negation so that a NaN maximum gives 0 too, just like 0 and the unset -1.
  if (!(healthMax > 0)) return 0;
  return sl::clamp01(health / healthMax);
}

// Only the first call records anything, so it has to run before health is altered, as it does in
// ChangeHealth and Die.
void AMBDestroyable::note_start() {
  if (start_known_) return;
  start_known_ = true;
  starting_health_ = health;
}

float AMBDestroyable::full_health() const {
  if (healthMax > 0) return healthMax;
  return start_known_ ? starting_health_ : health;
}

void AMBDestroyable::ChangeHealth(int change) {
  if (isDead) return;
  note_start();
  // Must precede the change: with health 10 and healthMax -1, a change of -3 gives a maximum of
  // 10, health 7 and a bar at 0.7.
  if (healthMax == -1) healthMax = health;
  health += float(change);
  if (healthBar) {
    if (sl::Transform* fill = healthBar->transform().find("Empty/Full"))
      if (auto* image = fill->object().get_component<sl::Image>()) image->set_fill_amount(bar_fill());
    // A bar in the world turns to the camera; one on a screen canvas is already facing it, and
    // turning its rectangle would skew it.
    if (!healthBar->object().get_component_in_parent<sl::Canvas>())
      if (sl::Camera* cam = sl::Camera::main(world())) healthBar->transform().look_at(cam->transform());
  }
  if (health <= 0) Die();
}

void AMBDestroyable::Die() {
  if (isDead) return;
  note_start();
  // Set before the effects and calls below, so that a nested Die or ChangeHealth returns at its
  // guard.
  isDead = true;

  if (currentDeathEffect) {
    currentDeathEffect->transform().set_position(transform().position());
    currentDeathEffect->transform().set_rotation(transform().rotation());
    currentDeathEffect->set_active(true);
  } else if (deathEffect) {
    currentDeathEffect = instantiate(*deathEffect, transform().position(), transform().rotation());
  }
  if (currentDeathEffect) {
    if (auto* animator = currentDeathEffect->get_component<sl::Animator>()) animator->play("Dead");
    currentDeathEffect->transform().rotate(sl::vec3::up, float(random().range(-180, 180)), sl::Space::world);
  }

  // A chance of 0 never drops and 1 always does, whatever the draw.
  if (!itemDrops.empty() && dropChance > 0) {
    const bool drops = dropChance >= 1 || random().value() < dropChance;
    if (drops) {
      // One entry is picked evenly from the whole list, and an empty reference in it counts as a
      // pick that drops nothing.
      const int pick = random().index(itemDrops.size());
      if (pick >= 0 && itemDrops[size_t(pick)]) {
        const sl::Vec3 at = transform().position() + sl::vec3::up * dropOffset;
        if (sl::SceneObject* item = instantiate(*itemDrops[size_t(pick)], at, transform().rotation())) item->set_active(true);
      }
    }
  }

  if (hitByPlayer) hitByPlayer->ChangeScore(bonus * bonusMultiplier);
  // EnemyDead is not part of this class, so the runtime type is tested before the downcast.
  if (type().is_a(AMBEnemy::static_type())) static_cast<AMBEnemy*>(this)->EnemyDead();
  object().set_active(false);
}

}  // namespace Ambush
