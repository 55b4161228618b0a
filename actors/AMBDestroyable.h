#pragma once
// A framework hittable with health: a health bar that faces the main camera, a death effect kept
// for reuse, a chance of dropping one of its items, and a score bonus for the player who last hit
// it. Health changes only through ChangeHealth (area effects, enemy projectiles striking a
// player's cover); the shot itself never lowers it.
//
// Sound results where the plain rules would fail: a change after death is ignored (a dead object
// keeps the health it died with); a bar with no usable maximum (0) shows empty instead of a
// division by zero; a drop chance of 0 never drops and 1 always does; the health before the first
// change or death is remembered, so a revival of one killed by "Die" alone (healthMax still -1)
// has a health to return to.
#include <vector>

#include "actors/AMBHittable.h"
#include "engine/ui/canvas.h"

namespace Ambush {

class AMBDestroyable : public AMBHittable {
  SL_COMPONENT(AMBDestroyable, AMBHittable)

 public:
  static void reflect(sl::TypeBuilder<AMBDestroyable>& t);

  float health = 10;
  float healthMax = -1;  // -1: the health at the first change
  sl::Ref<sl::RectTransform> healthBar;  // its child "Empty/Full" is the fill image; optional
  sl::Ref<sl::SceneObject> deathEffect;  // template, optional
  sl::Ref<sl::SceneObject> currentDeathEffect;  // the clone, reused by a later death
  bool isDead = false;
  int bonus = 0;
  int bonusMultiplier = 1;
  std::vector<sl::Ref<sl::SceneObject>> itemDrops;  // templates
  float dropOffset = 1;  // units above the object
  float dropChance = 0.5f;

  void ChangeHealth(int change);
  void Die();
  void SetBonusMultiplier(int value) { bonusMultiplier = value; }
  // The fill the bar shows for the current health, 0..1.
  float bar_fill() const;
  // The health a revival restores: healthMax when it is usable, else the starting health.
  float full_health() const;

 private:
  void note_start();
  float starting_health_ = 0;
  bool start_known_ = false;
};

}  // namespace Ambush
