// Framework projectiles: who a bolt aimed at the player hurts (cover, the healthier of two
// players), that a fast bolt cannot jump past the player, that every bolt ends without cutting
// a slow one short, that none hurts after the verdict, and that a bolt aimed elsewhere only
// shows the hit on a hittable.
#include <gtest/gtest.h>

#include "actors/AMBEnemy_fixture.h"
#include "actors/AMBHittable.h"

using Ambush::AMBProjectile;
using framework_test::Field;

namespace {

// A bolt from `from` toward `to`, aimed at `target` (the player's object, or anything else).
AMBProjectile* launch(Field& f, const sl::Vec3& from, const sl::Vec3& to, sl::SceneObject* target, int damage = 4) {
  sl::SceneObject* bolt = f.w->instantiate(*f.w->load_template("framework_bolt"), from, sl::quat_identity());
  bolt->transform().look_at(to);
  auto* p = bolt->get_component<AMBProjectile>();
  p->damage = damage;
  p->currentTarget = target;
  return p;
}

}  // namespace

TEST(AMBProjectile, AHidingPlayerIsNeverHurtAndADestructibleCoverTakesTheDamage) {
  struct Case {
    const char* name;
    bool hiding, destructible, cover_active;
    int player_health;
    float cover_health;
  } cases[] = {
      {"in the open", false, true, true, 6, 20},
      {"behind a destructible cover", true, true, true, 10, 16},
      {"behind a plain hittable", true, false, true, 10, 20},
      {"behind a cover already destroyed", true, true, false, 6, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    f.begin();
    f.at("Gunner")->set_active(false);  // only the test's bolts fly
    sl::SceneObject* cover = f.at("Cover");
    if (!c.destructible) {
      f.w->destroy(*cover->get_component<Ambush::AMBDestroyable>());
      cover->add_component<Ambush::AMBHittable>()->hitEffect = f.w->load_template("framework_spark");
      f.begin();
    }
    if (c.hiding) f.player()->hidingObject = cover;
    if (!c.cover_active) cover->set_active(false);
    launch(f, {0, 1.6f, 20}, {0, 1.6f, 0}, f.at("Player"));
    f.step(60);
    EXPECT_EQ(f.player()->health, c.player_health);
    if (auto* d = cover->get_component<Ambush::AMBDestroyable>()) {
      EXPECT_FLOAT_EQ(d->health, c.cover_health);
    }
    EXPECT_EQ(f.count("Bolt(Clone)"), 0) << "the bolt ends at the player";
    const bool shielded = c.hiding && c.cover_active;
    EXPECT_EQ(f.count("Spark(Clone)"), shielded ? 2 : 1) << "the bolt's hit effect, and the cover's";
    if (shielded) {
      EXPECT_NE(f.at("Cover/Spark(Clone)"), nullptr) << "the cover shows the hit";
    }
  }
}

TEST(AMBProjectile, OfTwoPlayersTheHealthierIsHurt) {
  struct Case {
    int first, second;
    int first_after, second_after;
  } cases[] = {{60, 40, 56, 40}, {40, 60, 40, 56}, {50, 50, 50, 46}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " and " << c.second);
    Field f;
    f.begin();
    f.at("Gunner")->set_active(false);  // only the test's bolts fly
    f.ctrl()->player2Object = f.player("Player2");
    f.player()->healthMax = f.player("Player2")->healthMax = 100;
    f.player()->health = c.first;
    f.player("Player2")->health = c.second;
    launch(f, {0, 1.6f, 20}, {0, 1.6f, 0}, f.at("Player"));
    f.step(60);
    EXPECT_EQ(f.player()->health, c.first_after);
    EXPECT_EQ(f.player("Player2")->health, c.second_after);
  }
}

TEST(AMBProjectile, AFastBoltStillMeetsThePlayerAndASecondWithinTheHurtTimeNeitherHurtsNorFlashes) {
  Field f;
  f.begin();
  f.at("Gunner")->set_active(false);
  // 100 units a second moves two units a frame, four times the hit area: no frame ends within
  // the hit area of the head, only the step between two frames passes it.
  AMBProjectile* p = launch(f, {0, 1.6f, 30.9f}, {0, 1.6f, 0}, f.at("Player"));
  p->speedRange = {100, 100};
  f.step(30);
  EXPECT_EQ(f.player()->health, 6);
  EXPECT_GT(f.player()->hurtTimeCount, 0);
  sl::SceneObject* flash = f.at("Canvas/HurtEffect");
  EXPECT_TRUE(flash->active_self());
  const sl::Quat turned = flash->transform().rotation();  // each flash turns it at random
  launch(f, {0, 1.6f, 5}, {0, 1.6f, 0}, f.at("Player"));
  f.step(10);
  EXPECT_EQ(f.player()->health, 6) << "within the hurt time";
  EXPECT_EQ(f.count("Bolt(Clone)"), 0);
  EXPECT_EQ(flash->transform().rotation(), turned) << "one flash per hurt time";
}

// A bolt at the player ends once it can no longer reach it (past its closest approach), never
// on a fixed clock that would drop a slow one on its way; a shot aimed elsewhere flies its range.
TEST(AMBProjectile, ABoltEndsOnceItCannotReachThePlayerAndAShotFliesItsRange) {
  struct Case {
    const char* name;
    sl::Vec3 from, to;
    bool at_player;
    float speed;
    int frames;  // 50 a second
    int bolts_left, health;
  } cases[] = {
      {"slow bolt, ten seconds to the player: it arrives", {0, 1.6f, 20}, {0, 1.6f, 0}, true, 2, 550, 0, 6},
      {"fired away from the player: gone at once", {0, 1.6f, 5}, {0, 1.6f, 50}, true, 40, 3, 0, 10},
      {"passing 3 units beside the player: gone after it passed", {0, 1.6f, 20}, {3, 1.6f, 0}, true, 40, 30, 0, 10},
      {"aimed elsewhere, striking nothing: still flying its range", {0, 1.6f, 5}, {0, 1.6f, 50}, false, 40, 300, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    f.begin();
    f.at("Gunner")->set_active(false);  // only the test's bolts fly
    AMBProjectile* p = launch(f, c.from, c.to, c.at_player ? f.at("Player") : f.at("Crate"));
    p->speedRange = {c.speed, c.speed};
    f.step(c.frames);
    EXPECT_EQ(f.count("Bolt(Clone)"), c.bolts_left);
    EXPECT_EQ(f.player()->health, c.health);
    if (c.health == 10) {
      EXPECT_EQ(f.count("Spark(Clone)"), 0) << "a miss ends without effect";
    }
  }
}

// A bolt still in flight when the mission is decided hurts nobody: a win stays a win.
TEST(AMBProjectile, ABoltArrivingAfterTheVerdictHurtsNobody) {
  struct Case {
    const char* name;
    bool controller;
  } cases[] = {{"the controller's game over", true}, {"GameManager's verdict", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    f.begin();
    f.at("Gunner")->set_active(false);
    launch(f, {0, 1.6f, 20}, {0, 1.6f, 0}, f.at("Player"));
    f.step(5);
    if (c.controller) f.ctrl()->isGameOver = true;
    else GameManager::game_over = true;
    f.step(60);
    EXPECT_EQ(f.player()->health, 10);
    EXPECT_FALSE(f.player()->isDead);
    EXPECT_EQ(f.count("Bolt(Clone)"), 0) << "it still ends at the player";
  }
}

TEST(AMBProjectile, AimedElsewhereItShowsTheHitButDealsNoDamage) {
  Field f;
  f.begin();
  f.at("Gunner")->set_active(false);
  f.crate()->SetHitter(f.player());
  launch(f, {4, 0.5f, 0}, {4, 0.5f, 10}, f.at("Crate"));
  f.step(30);
  EXPECT_FLOAT_EQ(f.crate()->health, 10);
  EXPECT_NE(f.at("Crate/Spark(Clone)"), nullptr) << "the crate's own hit effect";
  EXPECT_EQ(f.count("Bolt(Clone)"), 0);
  EXPECT_EQ(f.count("Spark(Clone)"), 2) << "the crate's and the bolt's";
}
