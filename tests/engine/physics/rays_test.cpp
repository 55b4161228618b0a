/*
 * Checks raycasts, closest points, bounds and sphere overlaps against the fixed layout of one
 * scene, physics_rays. Rays loads that scene in SetUp and runs each of its tests with static
 * scenery separate and merged, expecting the same hits both ways. Its queries run without a single
 * world step, so changes to a collider must show up in the very next ray. The shape and overlap
 * tests load the scene themselves and leave merging as the scene sets it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/physics/physics.h"
#include "support/test_world.h"

namespace sl {
namespace {

struct RayCase {
  const char* label;
  Vec3 origin;
  Vec3 direction;
  float max_distance;
  uint32_t mask;
  const char* hit;  // object name, null for no hit
  // Measured in world units along the normalized direction, whatever the length of the direction
  // given.
  float distance;
  Vec3 normal;
};

constexpr float inf = std::numeric_limits<float>::infinity();
// Sine and cosine of 45 degrees, used for the expected values of Back, which is turned by that
// angle.
const float s45 = std::sqrt(0.5f);

const RayCase k_rays[] = {
    {"skips the rig it starts in and the Ignore Raycast glass", {0, 0, 0}, {0, 0, 1}, inf, Physics::k_default_mask, "Target", 9.5f, {0, 0, -1}},
    {"an explicit mask sees the glass", {0, 0, 0}, {0, 0, 1}, inf, Physics::k_all_layers, "Glass", 4.9f, {0, 0, -1}},
    {"stops short of the target", {0, 0, 0}, {0, 0, 1}, 9.4f, Physics::k_default_mask, nullptr, 0, {}},
    {"reaches the target just inside the limit", {0, 0, 0}, {0, 0, 1}, 9.6f, Physics::k_default_mask, "Target", 9.5f, {0, 0, -1}},
    {"masked-out layer lets it reach the trigger", {0, 0, 0}, {0, 0, 1}, inf, Physics::k_default_mask & ~(1u << 8), "Zone", 14.5f, {0, 0, -1}},
    {"starting inside the target skips it", {0, 0, 10}, {0, 0, 1}, inf, Physics::k_default_mask, "Zone", 4.5f, {0, 0, -1}},
    {"rotated, scaled child with an offset centre", {0, 0, 20}, {0, 0, 3}, inf, Physics::k_default_mask, "Back", 10.0f, {-s45, 0, -s45}},
    {"down onto the plane", {0, 0, 0}, {0, -1, 0}, inf, Physics::k_default_mask, "Floor", 1.0f, {0, 1, 0}},
    {"up through the back of the plane into the capsule", {0, -2, 0}, {0, 1, 0}, inf, Physics::k_default_mask, "Player", 1.1f, {0, -1, 0}},
    {"a zero direction hits nothing", {0, 0, -3}, {0, 0, 0}, inf, Physics::k_all_layers, nullptr, 0, {}},
};

class Rays : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    w.load("physics_rays");
    physics = w->service<Physics>();
    ASSERT_NE(physics, nullptr);
    physics->set_merge_static(GetParam());
  }
  test::TestWorld w;
  Physics* physics = nullptr;
};

TEST_P(Rays, NearestHitHonoursMaskDistanceAndOrigin) {
  // Glass, Target, Back and Floor are static boxes/meshes; merged they must still name themselves.
  EXPECT_EQ(physics->merged_collider_count(), GetParam() ? 4 : 0);
  for (const RayCase& c : k_rays) {
    SCOPED_TRACE(c.label);
    std::optional<RaycastHit> hit = physics->raycast(c.origin, c.direction, c.max_distance, c.mask);
    if (!c.hit) {
      EXPECT_FALSE(hit.has_value()) << "hit " << (hit && hit->object ? hit->object->name() : "?");
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    ASSERT_TRUE(hit->object);
    EXPECT_EQ(hit->object->name(), c.hit);
    // With merging on, the hit must still carry the object's own collider and not something that
    // stands for the whole merged mesh.
    EXPECT_EQ(hit->collider.get(), hit->object->get_component<Collider>());
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(glm::length(hit->point - (c.origin + normalized(c.direction) * c.distance)), 0, 1e-3f);
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0, 1e-3f);
  }
}

TEST_P(Rays, AllHitsAreSortedAndOncePerCollider) {
  // The default mask leaves Glass out, and Zone does not stop the ray although it is a trigger. A
  // collider reported twice would add a name and fail the comparison.
  std::vector<RaycastHit> hits = physics->raycast_all({0, 0, 0}, {0, 0, 1});
  std::vector<std::string> names;
  std::vector<float> distances;
  for (auto& h : hits) names.push_back(h.object->name()), distances.push_back(h.distance);
  EXPECT_EQ(names, (std::vector<std::string>{"Target", "Zone", "Back"}));
  ASSERT_EQ(distances.size(), 3u);
  EXPECT_NEAR(distances[0], 9.5f, 1e-3f);
  EXPECT_NEAR(distances[2], 30.0f, 1e-3f);
  EXPECT_TRUE(physics->raycast_all({0, 0, 0}, {0, 0, 1}, 9.0f).empty());
}

TEST_P(Rays, MovedDisabledOrRelayeredSceneryFollowsAtOnce) {
  SceneObject* target = w->find("Target");
  target->transform().set_position({50, 0, 0});
  auto hit = physics->raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Zone");
  hit = physics->raycast({50, 0, -10}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Target");
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
  // Moving Target takes it out of the merged mesh, so three of the four merged colliders remain.
  if (GetParam()) {
    EXPECT_EQ(physics->merged_collider_count(), 3);
  }

  target->set_layer(Physics::k_ignore_raycast_layer);
  EXPECT_FALSE(physics->raycast({50, 0, -10}, {0, 0, 1}));
  // Back on a layer the default mask includes, so that the next miss can only be due to the
  // disabled collider.
  target->set_layer(8);
  target->get_component<Collider>()->set_enabled(false);
  EXPECT_FALSE(physics->raycast({50, 0, -10}, {0, 0, 1}));

  // Disabling a collider that is still merged takes it out too.
  w->find("Back")->set_active(false);
  EXPECT_FALSE(physics->raycast({0, 0, 20}, {0, 0, 1}));
  EXPECT_TRUE(physics->raycast_all({0, 0, 20}, {0, 0, 1}).empty());
}

INSTANTIATE_TEST_SUITE_P(Scenery, Rays, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "merged" : "separate"; });

TEST(ColliderShape, ClosestPointsAndBounds) {
  test::TestWorld w;
  w.load("physics_rays");
  struct Case {
    const char* object;
    Vec3 point;
    Vec3 closest;
  } cases[] = {
      {"Target", {0, 3, 10}, {0, 0.5f, 10}},
      {"Target", {0.1f, 0.2f, 10.3f}, {0.1f, 0.2f, 10.3f}},  // inside: the point itself
      {"Zone", {0, 0, 20}, {0, 0, 15.5f}},
      {"Player", {5, 0.5f, 0}, {0.4f, 0.5f, 0}},
      {"Player", {0, 5, 0}, {0, 0.9f, 0}},
      {"Back", {0, 0, 0}, {4 * s45, 0, 30 + s45 - 5 * s45}},
      {"Floor", {2, 3, -1}, {2, -1, -1}},
  };
  // Back is 8 by 2 seen from above and turned 45 degrees, and the point nearest the origin lies on
  // one of its upright edges. From the centre that is 1 along the face normal and 4 along the
  // face, which gives x = 4 * s45 = 2.83 and z = 30 - 4 * s45 = 27.17.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    Collider* col = w->find_path(c.object) ? w->find_path(c.object)->get_component<Collider>() : nullptr;
    // Objects are looked for at the root first and then under Level. This second lookup is not
    // checked, so the name must exist in one of the two places.
    if (!col) col = w->find_path(std::string("Level/") + c.object)->get_component<Collider>();
    EXPECT_NEAR(glm::length(col->closest_point(c.point) - c.closest), 0, 1e-4f);
  }
  // The bounds are aligned to the world axes, so the turned box reaches (4 + 1) * s45 from its
  // centre in x and z, 10 * s45 = 7.07 across.
  Bounds b = w->find_path("Level/Back")->get_component<Collider>()->bounds();
  EXPECT_NEAR(glm::length(b.center - Vec3(s45, 0, 30 + s45)), 0, 1e-4f);
  EXPECT_NEAR(glm::length(b.size() - Vec3(10 * s45, 8, 10 * s45)), 0, 1e-4f);
}

TEST(Overlap, SphereFindsSolidsAndTriggersOnMaskedLayers) {
  test::TestWorld w;
  w.load("physics_rays");
  Physics& p = *w->service<Physics>();
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->name());
    return out;
  };
  // The centre at z = 12.5 is 2 away from both Target's back at 10.5 and Zone's front at 14.5, so
  // a radius of 2.1 touches both and 1.9 neither. The comparison also fixes the order of the
  // results.
  EXPECT_EQ(names(p.overlap_sphere({0, 0, 12.5f}, 2.1f)), (std::vector<std::string>{"Target", "Zone"}));
  EXPECT_EQ(names(p.overlap_sphere({0, 0, 12.5f}, 2.1f, ~(1u << 8))), (std::vector<std::string>{"Zone"}));
  EXPECT_EQ(names(p.overlap_sphere({0, 0, 12.5f}, 1.9f)), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace sl
