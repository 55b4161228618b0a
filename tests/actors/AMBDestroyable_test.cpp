// Framework hittables and destructibles: the class tree, the hit display, health, the bar, death,
// drops and the bonus.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/AMBEnemy_fixture.h"
#include "actors/AMBHittable.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphics.h"

using Ambush::AMBDestroyable;
using Ambush::AMBEnemy;
using Ambush::AMBHittable;
using framework_test::Field;

// Looking up a component by a base type must return the derived one. The gunner answers to all the
// levels asked for, while the crate is a destructible but no enemy, so that lookup gives null.
TEST(AMBHittable, TheBaseFindsEveryKindInTheTree) {
  Field f;
  f.step();
  EXPECT_EQ(f.get<AMBHittable>("Crate"), f.crate());
  EXPECT_EQ(f.get<AMBHittable>("Gunner"), f.gunner());
  EXPECT_EQ(f.get<AMBDestroyable>("Gunner"), f.gunner());
  EXPECT_EQ(f.get<AMBEnemy>("Crate"), nullptr);
}

TEST(AMBHittable, ARayHitShowsTheEffectFlashesOneFrameAndRemembersTheShooter) {
  Field f;
  f.step();
  auto* renderer = f.get<sl::MeshRenderer>("Crate");
  // An emission colour set by the test, so that restoring it can be told from resetting to some
  // default.
  const sl::Color before{0.1f, 0.2f, 0.3f, 1};
  renderer->material().set_color("_EmissionColor", before);

  // The message form, as the shot sends it upward from a collider.
  const auto hit = f.w->service<sl::Physics>()->raycast({4, 0.5f, 0}, {0, 0, 1}, 100);
  // The ray runs along z at the crate's x and height; checking the struck object first keeps the
  // later failures from being blamed on the wrong collider.
  ASSERT_TRUE(hit && hit->object.get() == f.at("Crate"));
  f.w->send_message_upwards(*hit->object, "HitObject", sl::Variant(*hit));
  f.w->send_message_upwards(*hit->object, "SetHitter", sl::Variant(static_cast<sl::Component*>(f.player())));
  // A second hit inside the flash must not take the flash colour for the default.
  f.crate()->HitObject(*hit);

  EXPECT_EQ(f.crate()->hitByPlayer.get(), f.player());
  EXPECT_EQ(renderer->material().get_color("_EmissionColor"), f.crate()->hitFlashColor);
  sl::SceneObject* spark = f.at("Crate/Spark(Clone)");
  ASSERT_NE(spark, nullptr) << "attached to the struck object";
  EXPECT_NEAR(sl::distance(spark->transform().position(), hit->point), 0, 1e-4);
  // Two unit vectors have a dot product of 1 when they point the same way.
  EXPECT_NEAR(glm::dot(spark->transform().forward(), hit->normal), 1, 1e-4) << "faces along the surface normal";

  // The flash is over within two frames, and defaultColor must hold the colour from before the
  // first hit, not the flash colour the second hit found.
  f.step(2);
  EXPECT_EQ(renderer->material().get_color("_EmissionColor"), before);
  EXPECT_EQ(f.crate()->defaultColor, before);
}

// The fill is health after the change over the maximum, held between 0 and 1: 10 - 4 = 6 of 10
// gives 0.6, 10 - 5 = 5 of 20 gives 0.25, and 15 of 10 is cut to 1. A maximum of -1 means not yet
// taken, so the health before the change becomes it; a maximum of 0 must not be divided by.
TEST(AMBDestroyable, TheBarShowsHealthOverTheMaximumAndFacesTheCamera) {
  struct Case {
    const char* name;
    float health, health_max;
    int change;
    float fill;
  } cases[] = {
      {"the maximum is taken at the first change", 10, -1, -4, 0.6f},
      {"a set maximum", 10, 20, -5, 0.25f},
      {"healing past the maximum shows full", 10, 10, 5, 1},
      {"no usable maximum shows empty", 5, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    f.step();
    AMBDestroyable* d = f.crate();
    d->health = c.health;
    d->healthMax = c.health_max;
    // Writing the fields directly does not redraw the bar, so the change has to go through this
    // call.
    d->ChangeHealth(c.change);
    auto* fill = f.get<sl::Image>("Crate/Bar/Empty/Full");
    EXPECT_FLOAT_EQ(fill->fill_amount(), c.fill);
    EXPECT_FALSE(d->isDead);
    const sl::Transform& bar = f.at("Crate/Bar")->transform();
    const sl::Vec3 to_eye = sl::normalized(f.at("Eye")->transform().position() - bar.position());
    EXPECT_NEAR(glm::dot(bar.forward(), to_eye), 1, 1e-4);
  }
}

TEST(AMBDestroyable, ABarOnTheScreenIsNotTurned) {
  Field f;
  f.step();
  // The same bar moved onto the screen canvas: it must stay upright, not turn toward the eye.
  sl::SceneObject* bar = f.at("Crate/Bar");
  bar->transform().set_parent(&f.at("Canvas")->transform(), false);
  // Taken after the move to the canvas, so that the new parent's own effect on the rotation is not
  // counted as a turn.
  const sl::Quat before = bar->transform().rotation();
  f.crate()->ChangeHealth(-4);
  EXPECT_FLOAT_EQ(f.get<sl::Image>("Canvas/Bar/Empty/Full")->fill_amount(), 0.6f);
  // A quaternion and its negative describe the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(bar->transform().rotation(), before)), 1, 1e-5);
}

TEST(AMBDestroyable, DiesOnceWithEffectBonusAndNoLaterChange) {
  Field f;
  f.step();
  AMBDestroyable* d = f.crate();
  // The hitter must be known before the fatal change, since the bonus is paid to it at death.
  d->SetHitter(f.player());
  d->ChangeHealth(-10);
  EXPECT_TRUE(d->isDead);
  EXPECT_FALSE(f.at("Crate")->active_self());
  EXPECT_EQ(f.player()->score, 10) << "bonus 5 times multiplier 2";
  ASSERT_TRUE(d->currentDeathEffect);
  EXPECT_NEAR(sl::distance(d->currentDeathEffect->transform().position(), {4, 0.5f, 10}), 0, 1e-4);

  // Both calls come after death: a second bonus would make the score 20, a second effect would
  // give two wrecks, and a change let through would leave health at -3.
  d->Die();
  d->ChangeHealth(-3);
  EXPECT_EQ(f.player()->score, 10);
  EXPECT_FLOAT_EQ(d->health, 0) << "a change after death is ignored";
  EXPECT_EQ(f.count("Wreck(Clone)"), 1);
}

TEST(AMBDestroyable, ARevivedObjectReusesItsDeathEffect) {
  Field f;
  f.step();
  AMBDestroyable* d = f.crate();
  d->ChangeHealth(-10);
  sl::SceneObject* wreck = d->currentDeathEffect.get();
  // Hidden first, so that the check for an active wreck below proves the second death switched it
  // on again.
  wreck->set_active(false);
  // What the controller's spawn routine would do.
  f.at("Crate")->set_active(true);
  d->isDead = false;
  // The first change has fixed the maximum at 10, so the same -10 is fatal again.
  d->health = d->healthMax;
  // Moved between the deaths to show that the reused effect is placed anew and not left at the old
  // spot.
  f.at("Crate")->transform().set_position({-4, 0.5f, 12});
  d->ChangeHealth(-10);
  EXPECT_EQ(d->currentDeathEffect.get(), wreck);
  EXPECT_TRUE(wreck->active_self());
  EXPECT_NEAR(sl::distance(wreck->transform().position(), {-4, 0.5f, 12}), 0, 1e-4);
  EXPECT_EQ(f.count("Wreck(Clone)"), 1);
}

// Chances 0 and 1 have exact results. At 0.5 the mean of 200 deaths is 100 with a standard
// deviation of about 7, so the band of 70 to 130 is more than four deviations wide on either side.
TEST(AMBDestroyable, DropChanceOverSeededDeaths) {
  struct Case {
    float chance;
    int low, high;  // drops out of 200
  } cases[] = {{0, 0, 0}, {0.5f, 70, 130}, {1, 200, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chance);
    Field f;
    f.step();
    AMBDestroyable* d = f.crate();
    d->dropChance = c.chance;
    for (int i = 0; i < 200; ++i) {
      f.at("Crate")->set_active(true);
      // Without clearing the flag the next change would be ignored, and just the first round would
      // count as a death.
      d->isDead = false;
      d->health = 1;
      d->ChangeHealth(-1);
    }
    const int drops = f.count("Medkit(Clone)");
    EXPECT_GE(drops, c.low);
    EXPECT_LE(drops, c.high);
    if (drops > 0) {
      sl::SceneObject* kit = f.w->find("Medkit(Clone)");
      ASSERT_NE(kit, nullptr) << "drops are activated";
      // The crate stands at height 0.5, so the expected 1.5 is a raise of one unit.
      EXPECT_NEAR(sl::distance(kit->transform().position(), {4, 1.5f, 10}), 0, 1e-4) << "raised by dropOffset";
    }
  }
}
