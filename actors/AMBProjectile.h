#pragma once
// A framework projectile: it flies along its own facing, bent upward by `throwUpwards` and down
// by gravity. Aimed at the player, it passes through everything until it comes within `hitArea`
// of the player (or the player's head); then a hiding player's cover takes the hit (and the
// damage, when destructible), otherwise the player is hurt. Aimed elsewhere (every projectile the
// player fires), a line test along each frame's step finds what it struck and tells a framework
// hittable there ("HitObject"); it deals no damage itself.
//
// Sound results where the plain rules would fail: the player test covers the whole of a frame's
// step, so a fast projectile cannot jump past the player between two frames; a projectile that
// misses would otherwise fly for ever, so one aimed at the player ends without effect once it
// has passed its closest approach (it moves away from the player) or after `lifeTime`, set on
// its first frame from the distance and its speed with a margin; any other ends after flying
// `range` (the player's shot's range); once the mission has a verdict (or the player is dead) a
// bolt reaching the player hurts nobody, so a won mission cannot turn into a loss; a cover that is no longer active (destroyed) shields nobody. As with AMBEnemy's blows, the
// flash is the one of the player's own loss, once per hurt time; `hurtEffect` is not shown.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

namespace Ambush {

class AMBGameController;
class AMBPlayer;

class AMBProjectile : public sl::Behaviour {
  SL_COMPONENT(AMBProjectile, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBProjectile>& t);

  static sl::Ref<AMBPlayer> targetPlayer;
  static sl::Ref<AMBGameController> gameController;

  sl::Ref<sl::SceneObject> currentTarget;
  sl::Vec2 speedRange{100, 100};  // units per second; replaces `speed` on the first frame
  float speed = 10;
  float throwUpwards = 0;     // upward speed, bent by gravity
  float gravityModifier = 0;  // share of the world's gravity
  float hitArea = 0.5f;       // units
  int damage = 1;
  sl::Asset<sl::Sprite> hurtEffect;
  sl::Ref<sl::SceneObject> hitEffect;  // template
  sl::Vec3 previousPosition{0};
  sl::Ref<AMBPlayer> shotByPlayer;  // set when the player fires it; not read here
  float lifeTime = 5;  // seconds of scaled time before it is removed without effect; set on the first frame
  float range = 10000;  // units a projectile aimed elsewhere flies, as the player's shot reaches

  void start() override;
  void update() override;

  // Whether it flies at the player (its target carries the player record).
  bool aimed_at_player() const;

 private:
  void find_player();
  bool reached_player() const;
  sl::Vec3 target_point() const;  // the player's head, or the target itself
  bool game_over() const;
  void strike_player();
  void end_with_effect();
  float age_ = 0;
  bool done_ = false;
};

}  // namespace Ambush
