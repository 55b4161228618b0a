#pragma once
// A framework enemy: it turns its body and head to the player and attacks on a timer with its
// list of attack kinds, in order or at random. A ranged attack plays the attack's animator state,
// whose clip event "ExecuteAttack" launches the projectile from a random muzzle; a melee attack
// first closes in on the player. Its death lowers the controller's count of the waypoint's
// enemies when the waypoint lists it.
//
// Framework enemies are hazards the player hides from, not soldiers to clear. With `waypoint` set
// the enemy waits (no countdown, no attack) unless the player stands at that waypoint: the
// controller's current waypoint is it and the player is not moving. When the player leaves, a
// melee approach under way stops; on the player's return a fresh delay is drawn first, so the
// player always has time to take cover. Without `waypoint` it attacks wherever the player is.
// Once the mission has a verdict (the controller's isGameOver, GameManager's game_over) it
// attacks no more, and an attack event arriving while it may not attack does nothing.
//
// The attack event: with no animator, or no "ExecuteAttack" event in the state's clip, the
// attack happens at once; with the animator on a child object (whose events reach that child
// only), the enemy runs the attack itself at the event's time.
//
// A blow or a projectile that reaches the player hurts it only outside its hurt time, and the
// flash is the one the player's loss shows: one flash and one hurt sound per hurt time, however
// many attacks land (a second flash of the attack's own sprite would double the sound). The
// attack's `hurtEffect` sprite is kept for designers but not shown.
#include <vector>

#include "actors/AMBDestroyable.h"

namespace sl {
class Animator;
}

namespace Ambush {

class AMBAttackType;
class AMBGameController;
class AMBPlayer;
class AMBWaypoint;

class AMBEnemy : public AMBDestroyable {
  SL_COMPONENT(AMBEnemy, AMBDestroyable)

 public:
  static void reflect(sl::TypeBuilder<AMBEnemy>& t);
  bool wants_frame_hooks() const override { return true; }

  // Looked up once by type, and again while missing.
  static sl::Ref<AMBGameController> gameController;
  static sl::Ref<AMBPlayer> playerObject;
  static sl::Ref<sl::SceneObject> playerTransform;

  sl::Ref<sl::SceneObject> enemyBody;  // turned to the player about the vertical only
  sl::Ref<sl::SceneObject> enemyHead;  // looks at the player's head
  std::vector<sl::Ref<sl::SceneObject>> muzzles;
  bool isSpawned = false;  // false: inactive until spawned
  sl::Vec3 lastPosition{0};
  sl::Ref<sl::SceneObject> spawnEffect;  // template
  sl::Vec2 attackDelayRange{2, 4};       // seconds
  float attackDelayCount = 0;
  std::vector<sl::Ref<AMBAttackType>> attackTypes;
  int currentAttack = 0;
  bool isAttacking = false;
  bool randomAttackType = false;
  // Optional: the waypoint at which this enemy attacks (see above).
  sl::Ref<AMBWaypoint> waypoint;

  void awake() override;
  void start() override;
  void update() override;

  void ExecuteAttack();
  sl::Routine CloseDistance();
  void EnemyDead();
  // Whether it may attack now: the mission still runs and the waypoint rule allows it (always,
  // without a waypoint).
  bool may_attack() const;

 private:
  void find_player();
  void draw_delay();
  AMBAttackType* attack() const;
  // Plays the attack state and sees that ExecuteAttack runs (by the clip's event or itself).
  void play_attack(const AMBAttackType& kind);
  sl::Routine AttackAtEvent(float delay);
  sl::Vec3 aim_point() const;  // the player's head, or the player
  bool waiting_ = false;       // held by the waypoint rule
};

}  // namespace Ambush
