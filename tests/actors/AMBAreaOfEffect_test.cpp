// A damaging volume: destructibles whose colliders enter it lose its damage, others are untouched.
#include <gtest/gtest.h>

#include "actors/AMBAreaOfEffect.h"
#include "actors/AMBEnemy_fixture.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

using framework_test::Field;

TEST(AMBAreaOfEffect, ADestructibleEnteringLosesTheDamageOnce) {
  Field f;
  f.begin();
  f.at("Gunner")->set_active(false);
  sl::SceneObject& blast = f.w->create_object("Blast");
  blast.transform().set_position({4, 0.5f, 0});
  auto* box = static_cast<sl::Collider*>(blast.add_component(*sl::TypeRegistry::get().find("BoxCollider")));
  box->is_trigger = true;
  blast.add_component<sl::Rigidbody>()->is_kinematic = true;
  blast.add_component<Ambush::AMBAreaOfEffect>()->damage = 3;
  f.step(2);
  blast.transform().set_position({4, 0.5f, 10});  // over the crate
  f.step(5);
  EXPECT_FLOAT_EQ(f.crate()->health, 7);
  f.step(20);
  EXPECT_FLOAT_EQ(f.crate()->health, 7) << "staying inside does not hurt again";
  blast.transform().set_position({0, 1, 0});  // over the player, who is no destructible
  f.step(5);
  EXPECT_EQ(f.player()->health, 10);
}
