/*
 * Flies a projectile and decides what it strikes. start fixes its lifetime; update then ages it,
 * moves it and takes one of two paths. With a player as target it compares the step's path with
 * the target point and leaves the blow to strike_player, where cover comes before the player;
 * otherwise it casts a ray along the step. previousPosition links the move to both tests, and
 * done_ marks a projectile that is finished.
 */
#include "actors/AMBProjectile.h"

#include "actors/AMBDestroyable.h"
#include "actors/AMBHittable.h"
#include "actors/GameManager.h"
#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/physics.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"

SL_REGISTER_AS(Ambush::AMBProjectile, AMBProjectile)

namespace Ambush {

sl::Ref<AMBPlayer> AMBProjectile::targetPlayer;
sl::Ref<AMBGameController> AMBProjectile::gameController;

namespace {

// A bolt at the player may take twice the straight flight's time, and a second more, before it
// is given up (a lob's arc is longer than the line).
constexpr float k_flight_margin = 2;
constexpr float k_flight_slack = 1;

// Distance from p to the segment a-b.
float segment_distance(const sl::Vec3& a, const sl::Vec3& b, const sl::Vec3& p) {
  const sl::Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // The clamp keeps the nearest point on the segment: for a step from x = 0 to x = 4, a point at x
  // = 6 is measured from 4, 2 units away. A step of no length is measured from its start.
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(a + ab * t - p);
}

}  // namespace

void AMBProjectile::reflect(sl::TypeBuilder<AMBProjectile>& t) {
  t.static_field("targetPlayer", &AMBProjectile::targetPlayer);
  t.static_field("gameController", &AMBProjectile::gameController);
  t.field("currentTarget", &AMBProjectile::currentTarget);
  t.field("speedRange", &AMBProjectile::speedRange);
  t.field("speed", &AMBProjectile::speed);
  t.field("throwUpwards", &AMBProjectile::throwUpwards);
  t.field("gravityModifier", &AMBProjectile::gravityModifier);
  t.field("hitArea", &AMBProjectile::hitArea);
  t.field("damage", &AMBProjectile::damage);
  t.field("hurtEffect", &AMBProjectile::hurtEffect);
  t.field("hitEffect", &AMBProjectile::hitEffect);
  t.field("previousPosition", &AMBProjectile::previousPosition);
  t.field("shotByPlayer", &AMBProjectile::shotByPlayer);
  t.field("lifeTime", &AMBProjectile::lifeTime);
  t.field("range", &AMBProjectile::range);
}

void AMBProjectile::find_player() {
  if (!targetPlayer) targetPlayer = world().find_component<AMBPlayer>();
  if (!gameController) gameController = world().find_component<AMBGameController>();
}

void AMBProjectile::start() {
  previousPosition = transform().position();
  find_player();
  speed = random().range(speedRange.x, speedRange.y);
  // The speed is known only now: the time it may fly follows from how far it has to go.
  if (speed > 0) {
    // currentTarget has to be set by now, as it selects the rule. A player 20 units away at speed
    // 10 gives 20 × 2 / 10 + 1 = 5 seconds; without a player target, a range of 30 gives 3.
    const float reach = aimed_at_player() ? sl::distance(previousPosition, target_point()) * k_flight_margin : range;
    lifeTime = reach / speed + (aimed_at_player() ? k_flight_slack : 0.0f);
  }
}

sl::Vec3 AMBProjectile::target_point() const {
  const AMBPlayer* player = currentTarget ? currentTarget->get_component<AMBPlayer>() : nullptr;
  if (player && player->playerHead) return player->playerHead->transform().position();
  return currentTarget ? currentTarget->transform().position() : transform().position();
}

bool AMBProjectile::game_over() const {
  if (GameManager::game_over || (gameController && gameController->isGameOver)) return true;
  const AMBPlayer* player = currentTarget ? currentTarget->get_component<AMBPlayer>() : nullptr;
  return player && player->isDead;
}

bool AMBProjectile::aimed_at_player() const { return currentTarget && currentTarget->get_component<AMBPlayer>(); }

// Measures from the whole step rather than its end, so a fast bolt cannot jump past the player
// between two frames.
bool AMBProjectile::reached_player() const {
  return segment_distance(previousPosition, transform().position(), target_point()) <= hitArea;
}

// Requires a currentTarget that carries an AMBPlayer, which update ensures through
// aimed_at_player.
void AMBProjectile::strike_player() {
  find_player();
  AMBPlayer* first = currentTarget->get_component<AMBPlayer>();
  sl::SceneObject* cover = first->hidingObject.get();
  // Active cover takes the blow in the player's place, even when it has no AMBHittable to show it.
  if (cover && cover->active_in_hierarchy()) {
    if (auto* hittable = cover->get_component<AMBHittable>()) {
      hittable->HitObject(*this);
      // Comes after HitObject, because this loss may kill the cover and switch its object off, and
      // the flash needs it active.
      if (hittable->type().is_a(AMBDestroyable::static_type())) static_cast<AMBDestroyable*>(hittable)->ChangeHealth(-damage);
    }
    return;
  }
  // After the verdict a bolt still in flight hurts nobody: a won mission stays won.
  if (game_over()) return;
  AMBPlayer* victim = first;
  AMBPlayer* second = gameController ? gameController->player2Object.get() : nullptr;
  // Of two players the healthier one is hit, and a tie goes to the second: 3 against 3 hurts the
  // second, 3 against 2 the first.
  if (second && second != first) victim = second->health >= first->health ? second : first;
  // The player's own loss shows the flash, once per hurt time (see the header).
  if (victim->hurtTimeCount <= 0) victim->ChangeHealth(-damage);
}

void AMBProjectile::end_with_effect() {
  // Marked before the destroy call, so that a further update of this object does nothing.
  done_ = true;
  if (hitEffect) instantiate(*hitEffect, transform().position(), transform().rotation());
  destroy(object());
}

void AMBProjectile::update() {
  if (done_) return;
  const float dt = time().delta_time;
  age_ += dt;
  if (age_ >= lifeTime) {
    done_ = true;
    destroy(object());
    return;
  }

  // Has to be stored before the move, as the hit tests below work on the stretch between the two
  // positions.
  previousPosition = transform().position();
  sl::Transform& t = transform();
  t.set_position(t.position() + t.forward() * (speed * dt) + t.up() * (throwUpwards * dt));
  // throwUpwards is a speed along the projectile's own up axis that gravity wears down: with
  // gravity -10, a modifier of 0.5 and a frame of 0.02 seconds it loses 0.1.
  if (auto* physics = world().service<sl::Physics>()) throwUpwards += physics->gravity().y * gravityModifier * dt;

  if (aimed_at_player()) {
    if (reached_player()) {
      strike_player();
      end_with_effect();
      return;
    }
    // Past its closest approach it can only fly away: it missed, and ends without effect.
    const sl::Vec3 at = target_point();
    if (sl::distance(t.position(), at) > sl::distance(previousPosition, at)) {
      done_ = true;
      destroy(object());
    }
    // A bolt aimed at a player ends its update here, so the ray test below serves only the others.
    return;
  }

  auto* physics = world().service<sl::Physics>();
  const sl::Vec3 step = t.position() - previousPosition;
  const float length = glm::length(step);
  if (!physics || length <= 0) return;
  // Asks for all hits because the ray may meet the projectile's own shape first; the first foreign
  // hit in the list ends the flight.
  for (const sl::RaycastHit& hit : physics->raycast_all(previousPosition, step, length)) {
    if (!hit.object || &hit.object->transform().root() == &t.root()) continue;  // its own shape
    // The AMBHittable may sit on a parent of the struck object, hence the upward search and
    // message. A surface without one still stops the projectile.
    if (hit.object->get_component_in_parent<AMBHittable>())
      world().send_message_upwards(*hit.object, msg::HitObject, sl::Variant(hit));
    end_with_effect();
    return;
  }
}

}  // namespace Ambush
