/*
 * Sets off one barrel in a loaded scene and reads back what the blast left: soldiers' health,
 * wreck and fire objects, and recorded messages. One test triggers it by direct call, by message
 * and by a delivered hit, each in a fresh world so that damage cannot add up between the ways. The
 * other triggers it repeatedly and expects the effects of a single blast. Both step the world
 * after the trigger before they count anything.
 */
#include <gtest/gtest.h>

#include <string>

#include "actors/actors_support.h"
#include "actors/enemy_damage.h"
#include "actors/on_barrel_explode.h"
#include "mission/HitEvent.h"
#include "support/test_world.h"

using actors_test::sent;

namespace {

struct Yard {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/actors"};
  Yard() {
    w.load("barrel");
    w.step(2);
  }
  // Looked up afresh on each call because the explosion removes the object; null from then on.
  on_barrel_explode* barrel() {
    sl::SceneObject* o = w->find("Barrel");
    return o ? o->get_component<on_barrel_explode>() : nullptr;
  }
  int health(const char* soldier) { return w->find(soldier)->get_component<enemy_damage>()->health_value; }
};

struct Blast {
  const char* soldier;
  int health;  // after the blast
};

// Soldiers at 14.9, 15, 24.9 and 25 units: inside 15 they die, up to 25 they lose 50.
TEST(Barrel, KillsWithinFifteenWoundsUpToTwentyFiveAndLeavesTheRest) {
  for (const char* how : {"call", "message", "hit"}) {
    SCOPED_TRACE(how);
    Yard y;
    if (std::string(how) == "call") {
      y.barrel()->explode_barrel();
    } else if (std::string(how) == "message") {
      y.w->send_message(*y.w->find("Barrel"), "explode_barrel", {}, sl::Receiver::required);
    } else {
      Ambush::HitEvent hit;
      hit.collider = y.w->find("Barrel");
      ASSERT_EQ(Ambush::deliver_hit(hit), y.w->find("Barrel"));
    }
    y.w.step(2);
    // From 100 health, S14_9 loses 1000 and stays at -900, so health is not clamped at zero.
    for (const Blast& b : {Blast{"S14_9", -900}, Blast{"S15", 50}, Blast{"S24_9", 50}, Blast{"S25", 100}})
      EXPECT_EQ(y.health(b.soldier), b.health) << b.soldier;
    EXPECT_EQ(y.w->find("Barrel"), nullptr);
    EXPECT_EQ(y.w->find_all_with_tag("wreck").size(), 1u);
    EXPECT_EQ(y.w->find_all_with_tag("fire").size(), 1u);
    EXPECT_EQ(sent(*y.w, "barrel_shot_sound").size(), 1u);
    EXPECT_EQ(sent(*y.w, "die_with_barrel_explosion").size(), 1u);  // the dead soldier is no target
  }
}

TEST(Barrel, ASecondExplosionAddsNothing) {
  Yard y;
  y.barrel()->explode_barrel();
  y.barrel()->explode_barrel();  // the controller's call and the rifle's message in one frame
  y.w.step(1);
  // The barrel may be gone after that step, and the message needs an object to dereference.
  if (y.barrel()) y.w->send_message(*y.w->find("Barrel"), "explode_barrel");  // and a round a frame later
  y.w.step(2);
  EXPECT_EQ(y.health("S15"), 50);
  EXPECT_EQ(y.w->find_all_with_tag("wreck").size(), 1u);
  EXPECT_EQ(y.w->find_all_with_tag("fire").size(), 1u);
  EXPECT_EQ(sent(*y.w, "barrel_shot_sound").size(), 1u);
}

}  // namespace
