/*
 * Checks three ways in which bodies get their motion: an explosion's impulse, a ragdoll switched
 * from posed to simulated, and a kinematic body moved through its transform. The explosion's
 * velocities are read straight after the call, before any step, while the other tests judge
 * positions after many steps.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "support/test_world.h"

namespace sl {
namespace {

TEST(Explosion, FallsOffWithDistanceToTheNearestPointAndStopsAtTheRadius) {
  test::TestWorld w;
  w.load("physics_bodies");
  struct Case {
    const char* body;
    float upwards;
    // For Near this is 10 x (1 - 1 / 5) = 8, for Heavy 10 x (1 - 3 / 5) / 4 = 1. With upwards set
    // the strength stays 8 and the direction alone tilts.
    Vec3 velocity;  // force 10 x (1 - d / 5) / mass as an impulse
  } cases[] = {
      {"Near", 0, {8, 0, 0}},   // d = 1
      {"Mid", 0, {0, 0, 4}},    // d = 3
      {"Heavy", 0, {-1, 0, 0}}, // d = 3, mass 4
      {"Far", 0, {0, 0, 0}},    // d = 5.5: outside
      {"Near", 1, Vec3(8) * normalized({1.5f, 1, 0})},  // lowered centre lifts it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} up {}", c.body, c.upwards));
    Rigidbody& rb = *w->find(c.body)->get_component<Rigidbody>();
    // The cases share one world and Near comes up twice, so the earlier push is cleared first.
    rb.velocity = Vec3(0);
    w->service<Physics>()->sync_transforms();
    rb.add_explosion_force(10, {0, 0, 0}, 5, c.upwards, ForceMode::impulse);
    EXPECT_NEAR(glm::length(rb.velocity - c.velocity), 0, 1e-4f);
  }
  Vec3 before = w->find("Mid")->transform().position();
  w.step(5, 0.02f);
  // Five steps of 0.02 s at a speed of 4 make 0.4.
  EXPECT_NEAR(w->find("Mid")->transform().position().z - before.z, 4 * 0.1f, 0.01f);
  EXPECT_EQ(w->find("Far")->transform().position(), Vec3(0, 0, -6));
}

TEST(Ragdoll, StaysPosedUntilSwitchedOnThenFallsInOnePiece) {
  test::TestWorld w;
  w.load("physics_ragdoll");
  SceneObject* figure = w->find("Soldier");
  SceneObject* hips = w->find_path("Soldier/Hips");
  SceneObject* chest = w->find_path("Soldier/Hips/Chest");
  SceneObject* head = w->find_path("Soldier/Hips/Chest/Head");
  Ragdoll& ragdoll = *figure->get_component<Ragdoll>();
  ASSERT_EQ(ragdoll.bodies().size(), 3u);
  w.step(60);
  EXPECT_EQ(hips->transform().position(), Vec3(0, 1, 0));
  for (Rigidbody* b : ragdoll.bodies()) EXPECT_TRUE(b->is_kinematic);
  // Measured while posed, to show later that the joint held during the fall.
  float neck = glm::length(head->transform().position() - chest->transform().position());

  w->send_message(*figure, "ragdoll_on");
  w.step(240);
  for (Rigidbody* b : ragdoll.bodies()) EXPECT_FALSE(b->is_kinematic);
  EXPECT_LT(hips->transform().position().y, 0.5f);
  EXPECT_LT(head->transform().position().y, 0.8f) << "the figure should topple, not stand";
  EXPECT_GT(head->get_component<Collider>()->bounds().min().y, -0.02f) << "the head went through the ground";
  EXPECT_NEAR(glm::length(head->transform().position() - chest->transform().position()), neck, 0.1f);
}

TEST(Kinematic, BodyFollowsItsTransformAndPushesDynamicOnes) {
  test::TestWorld w;
  w.load("physics_contacts");
  SceneObject* mover = w->find("Mover");
  Rigidbody& crate = *w->find("CrateB")->get_component<Rigidbody>();
  w.step(120);  // crates settle at y = 1
  // Moves from x = 0.5 to 2.0 by 0.05 a step, so the crate is pushed along gradually rather than
  // jumped into.
  for (int i = 0; i <= 30; ++i) {
    mover->transform().set_position({0.5f + 0.05f * float(i), 1, 0});
    w.step(1, 0.02f);
  }
  EXPECT_EQ(mover->transform().position(), Vec3(2, 1, 0));
  EXPECT_GT(crate.transform().position().x, 2.2f);
}

}  // namespace
}  // namespace sl
