// Physics pushes only what changed into Bullet; these catch a cache that misses a change.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "support/test_world.h"

namespace sl {
namespace {

class Sync : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    physics = w->service<Physics>();
    ASSERT_NE(physics, nullptr);
  }
  SceneObject& box(const char* name, const Vec3& at, SceneObject* parent = nullptr) {
    SceneObject& o = w->create_object(name, parent);
    o.transform().set_position(at);
    o.add_component<BoxCollider>();
    return o;
  }
  // The name of what a ray down from high above `x, z` hits first, or "" for nothing.
  std::string down_at(float x, float z) {
    auto hit = physics->raycast({x, 50, z}, {0, -1, 0});
    return hit ? hit->object->name() : std::string();
  }
  test::TestWorld w;
  Physics* physics = nullptr;
};

TEST_P(Sync, AMovedParentMovesItsChildsColliderForTheNextRay) {
  SceneObject& cart = w->create_object("Cart");
  box("Crate", {0, 0, 0}, &cart);
  physics->set_merge_static(GetParam());
  w.step();
  EXPECT_EQ(down_at(0, 0), "Crate");
  cart.transform().set_position({10, 0, 0});  // no step in between
  EXPECT_EQ(down_at(0, 0), "");
  EXPECT_EQ(down_at(10, 0), "Crate");
  cart.transform().set_local_euler_angles({0, 0, 90});
  cart.transform().set_local_scale({3, 3, 3});
  EXPECT_EQ(down_at(10, 0), "Crate");
  w.step(2, 0.02f);  // a new size, scale included, is built at the next step
  EXPECT_EQ(down_at(11.4f, 0), "Crate") << "the scaled box reaches 1.5 m out";
  // Reparenting moves it too, with the world pose kept or not.
  SceneObject& truck = w->create_object("Truck");
  truck.transform().set_position({-20, 0, 0});
  w->find("Crate")->transform().set_parent(&truck.transform(), false);
  EXPECT_EQ(down_at(-20, 0), "Crate");
  EXPECT_EQ(down_at(10, 0), "");
}

TEST_P(Sync, AColliderReEnabledResizedOrRelayeredIsSeen) {
  SceneObject& o = box("Wall", {0, 0, 0});
  physics->set_merge_static(GetParam());
  w.step();
  auto* c = o.get_component<BoxCollider>();
  c->set_enabled(false);
  EXPECT_EQ(down_at(0, 0), "");
  c->set_enabled(true);
  EXPECT_EQ(down_at(0, 0), "Wall");
  // Fields apply at the next step.
  c->size = {10, 1, 1};
  w.step(2, 0.02f);
  EXPECT_EQ(down_at(4.5f, 0), "Wall");
  c->center = {0, 0, 20};
  w.step(2, 0.02f);
  EXPECT_EQ(down_at(0, 0), "");
  EXPECT_EQ(down_at(0, 20), "Wall");
  o.set_layer(Physics::k_ignore_raycast_layer);
  EXPECT_EQ(down_at(0, 20), "");
  o.set_layer(0);
  EXPECT_EQ(down_at(0, 20), "Wall");
}

TEST_P(Sync, AStaticPropIsNeverReadAgainYetRaysStillHitIt) {
  for (int i = 0; i < 50; ++i) box("Prop", {float(i) * 3, 0, 0});
  SceneObject& walker = box("Walker", {0, 0, 10});
  physics->set_merge_static(GetParam());
  w.step(3);
  uint64_t reads = physics->collider_pose_reads();
  for (int f = 0; f < 30; ++f) {
    walker.transform().set_position({float(f), 0, 10});
    EXPECT_EQ(down_at(float(f % 50) * 3, 0), "Prop");
    EXPECT_EQ(down_at(float(f), 10), "Walker");
    w.step(1, 0.02f);
  }
  // One read per move of the walker (the first one also takes it out of the merged mesh).
  EXPECT_LE(physics->collider_pose_reads() - reads, 30u + 1u);
  EXPECT_EQ(down_at(147, 0), "Prop");
}

TEST_P(Sync, ABodyAddedMidFrameCarriesTheCollidersBelowIt) {
  SceneObject& crate = box("Crate", {0, 10, 0});
  box("Lid", {0, 11, 0}, &crate);
  box("Floor", {0, -0.5f, 0}).transform().set_local_scale({50, 1, 50});
  physics->set_merge_static(GetParam());
  w.step();
  // As a behaviour would in update(): between the steps of a running frame.
  crate.add_component<Rigidbody>();
  EXPECT_EQ(down_at(0, 0), "Lid");
  w.step(120, 0.02f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f) << "it fell onto the floor";
  auto hit = physics->raycast({0, 50, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Lid");
  EXPECT_NEAR(hit->point.y, 2.0f, 0.05f);
  // Taking the body away leaves both where they fell, static again.
  crate.get_component<Rigidbody>()->set_enabled(false);
  w.step(30, 0.02f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(down_at(0, 0), "Lid");
}

INSTANTIATE_TEST_SUITE_P(MergedOrNot, Sync, ::testing::Bool(), [](auto& p) { return p.param ? "merged" : "primitives"; });

}  // namespace
}  // namespace sl
