/*
 * Plays an Animator on the Soldier of the anim_rig scene and checks its state machine from
 * outside. Each test builds a fresh SoldierRig, sets parameters or calls play, steps the world by
 * fixed times, then reads the state name, the normalized time and the driven values. Parameter
 * changes take effect on state only at the next step, while play switches at once. The expected
 * numbers lean on the scene's own controller, so editing that fixture can break them.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "support/test_world.h"
#include "tests/engine/anim/anim_probe.h"

namespace sl::test {

namespace {

// The rig owns its world, and soldier and anim point into it, so neither may outlive the rig. A
// missing Soldier would crash here, since the lookup is not checked.
struct SoldierRig {
  TestWorld w;
  SceneObject* soldier = nullptr;
  Animator* anim = nullptr;
  SoldierRig() {
    w.load("anim_rig");
    soldier = w->find("Soldier");
    anim = soldier->get_component<Animator>();
  }
  float x() const { return soldier->transform().local_position().x; }
};

}  // namespace

TEST(Animator, StartsInTheDefaultStateWithDefaults) {
  SoldierRig r;
  EXPECT_EQ(r.anim->current_state(), "idle");
  EXPECT_FALSE(r.anim->get_bool("run"));
  EXPECT_EQ(r.anim->get_integer("ammo"), 3);
  EXPECT_FLOAT_EQ(r.anim->get_float("aim"), 0.5f);
  // No step lies between setting and reading, so the setters must store the value at once.
  r.anim->set_float("aim", 0.25f);
  r.anim->set_integer("ammo", 7);
  EXPECT_FLOAT_EQ(r.anim->get_float("aim"), 0.25f);
  EXPECT_EQ(r.anim->get_integer("ammo"), 7);
}

TEST(Animator, TransitionBlendsOverItsDuration) {
  SoldierRig r;
  r.w.step(1, 0.1f);
  EXPECT_NEAR(r.x(), 0, 1e-5);
  r.anim->set_bool("run", true);
  r.w.step(1, 0.1f);  // the transition starts this frame
  // The destination is reported as soon as the blend begins, not when it ends.
  EXPECT_EQ(r.anim->current_state(), "run");
  EXPECT_TRUE(r.anim->is_in_transition());
  r.w.step(2, 0.125f);  // half of the 0.5 s blend
  // Idle holds x at 0 and run at 10, so half the blend gives 5.
  EXPECT_NEAR(r.x(), 5, 1e-3);
  EXPECT_TRUE(r.anim->is_in_transition());
  r.w.step(2, 0.125f);
  EXPECT_FALSE(r.anim->is_in_transition());
  EXPECT_NEAR(r.x(), 10, 1e-5);
  // The run state plays at speed 2: 0.5 s in, so a whole loop.
  EXPECT_NEAR(r.anim->normalized_time(), 1.0f, 1e-4);

  r.anim->set_bool("run", false);
  r.w.step(1, 0.1f);  // duration 0: at once
  EXPECT_EQ(r.anim->current_state(), "idle");
  EXPECT_FALSE(r.anim->is_in_transition());
  EXPECT_NEAR(r.x(), 0, 1e-5);

  Json dump = r.w->service<AnimationSystem>()->dump();
  EXPECT_EQ(dump["animators"][0]["object"], "Soldier");
  EXPECT_EQ(dump["animators"][0]["state"], "idle");
}

TEST(Animator, TriggerIsConsumedOnceByItsTransition) {
  SoldierRig r;
  auto* probe = r.soldier->get_component<AnimProbe>();
  r.anim->set_trigger("fire");
  r.w.step(1, 0.25f);
  EXPECT_EQ(r.anim->current_state(), "shoot");
  // For a trigger, get_bool tells whether it is still raised.
  EXPECT_FALSE(r.anim->get_bool("fire"));
  EXPECT_NEAR(r.anim->normalized_time(), 0, 1e-5);  // entered this frame
  r.w.step(2, 0.25f);
  EXPECT_NEAR(r.anim->normalized_time(), 0.5f, 1e-5);
  EXPECT_NEAR(probe->value, 50, 1e-3);
  // Shoot leaves on its exit time; the used trigger does not bring it back.
  r.w.step(3, 0.25f);
  EXPECT_EQ(r.anim->current_state(), "idle");
  r.w.step(8, 0.25f);
  EXPECT_EQ(r.anim->current_state(), "idle");

  // A trigger whose transition is held back by another condition stays raised until it can run.
  r.anim->set_integer("ammo", 0);
  r.anim->set_trigger("fire");
  r.w.step(2, 0.25f);
  EXPECT_EQ(r.anim->current_state(), "idle");
  EXPECT_TRUE(r.anim->get_bool("fire"));
  // The trigger must drop before ammo returns, or the next step would enter shoot.
  r.anim->reset_trigger("fire");
  r.anim->set_integer("ammo", 1);
  r.w.step(1, 0.25f);
  EXPECT_EQ(r.anim->current_state(), "idle");
}

TEST(Animator, PlayJumpsAndMissesAreLoggedOnce) {
  SoldierRig r;
  r.anim->set_bool("run", true);
  r.w.step(1, 0.1f);
  ASSERT_TRUE(r.anim->is_in_transition());
  EXPECT_TRUE(r.anim->play("shoot"));
  EXPECT_FALSE(r.anim->is_in_transition());
  EXPECT_EQ(r.anim->current_state(), "shoot");

  int warnings = log::warning_count();
  EXPECT_FALSE(r.anim->play("dance"));
  EXPECT_EQ(log::warning_count(), warnings + 1);
  r.anim->set_bool("crouch", true);
  r.anim->set_bool("crouch", true);
  EXPECT_FALSE(r.anim->get_bool("crouch"));
  r.anim->set_float("ammo", 2.0f);  // an int parameter
  r.anim->set_float("ammo", 2.0f);
  EXPECT_EQ(r.anim->get_integer("ammo"), 3);
  // Three in all: one for dance, one for crouch and one for ammo, though the last two were set
  // twice.
  EXPECT_EQ(log::warning_count(), warnings + 3);
}

TEST(Animator, UnscaledAndSpeedScaling) {
  SoldierRig r;
  r.anim->play("shoot");
  r.w->time().time_scale = 0;
  r.w.step(2, 0.25f);
  EXPECT_FLOAT_EQ(r.anim->normalized_time(), 0);
  r.anim->use_unscaled_time = true;
  r.anim->speed = 0.5f;
  r.w.step(2, 0.25f);
  // Two frames of 0.25 s at speed 0.5 advance 0.25 s, with the time scale still 0.
  EXPECT_NEAR(r.anim->normalized_time(), 0.25f, 1e-5);
}

}  // namespace sl::test
