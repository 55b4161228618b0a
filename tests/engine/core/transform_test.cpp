/*
 * Checks the rotation convention, the vector and angle helpers, and how poses pass through a tree
 * of transforms. The earlier tests run free math functions over tables of cases. The later ones
 * build small object trees in a TestWorld, change a pose at one level and read it back at another,
 * so that local values, world values and the cache between them must agree. Angles are in degrees.
 * Where several sets of angles describe one rotation, the tests compare the quaternions or the
 * directions they produce.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

// The tolerance is absolute and applies to each component, so checks on angles in degrees pass a
// wider one.
void expect_near(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// ---- Euler convention

struct EulerCase {
  Vec3 euler;
  Vec3 forward;  // where +Z ends up
  Vec3 up;       // where +Y ends up
};

TEST(Euler, AxesTurnTheWayTheConventionSays) {
  const EulerCase cases[] = {
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},    // +Y turn: +Z toward +X
      {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // +X turn: +Z toward -Y
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},   // +Z turn: +Y toward -X
      // z first, then x, then y: roll leaves forward alone, pitch then yaw move it.
      {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
      {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},
  };
  // For {90, 90, 0} the pitch sends +Z to -Y, which the yaw about Y leaves alone, and sends +Y to
  // +Z, which the yaw then turns to +X.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    Quat q = quat_from_euler(c.euler);
    expect_near(q * vec3::forward, c.forward);
    expect_near(q * vec3::up, c.up);
  }
}

TEST(Euler, OrderIsZThenXThenY) {
  Vec3 e{30, 40, 50};
  // In a quaternion product the rightmost factor acts first, so z stands last.
  Quat manual = angle_axis(e.y, vec3::up) * angle_axis(e.x, vec3::right) * angle_axis(e.z, vec3::forward);
  EXPECT_LT(quat_angle(quat_from_euler(e), manual), 1e-3f);
}

TEST(Euler, ReadsBackInZeroTo360) {
  struct Case {
    Vec3 in, out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{-10, 0, 0}, {350, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 0, -45}, {0, 0, 315}},
      {{0, 360, 0}, {0, 0, 0}},
      {{0, 725, 0}, {0, 5, 0}},
      {{20, 30, 40}, {20, 30, 40}},
      {{350, 200, 10}, {350, 200, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "in " << c.in.x << "," << c.in.y << "," << c.in.z);
    Vec3 got = euler_from_quat(quat_from_euler(c.in));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(got[i], 0.0f);
      // The range is half open, so a full turn must read 0 and never 360. An angle a hair below
      // zero must not wrap to 359.999 either, or it would miss an expected 0 in the check below.
      EXPECT_LT(got[i], 360.0f);
    }
    expect_near(got, c.out, 2e-3f);
  }
}

TEST(Euler, RoundTripsThroughGimbalLockAsTheSameRotation) {
  // At a pitch of +-90 the angles are not unique; the rotation they give back must be.
  const Vec3 cases[] = {{90, 30, 0}, {90, 0, 30}, {-90, 45, 10}, {89.99f, 10, 20}, {170, 100, 260}};
  // At a pitch of 90 yaw and roll turn about the same line, and only their difference counts: {90,
  // 30, 0} is the same rotation as {90, 0, -30}. A pitch beyond 90 also has a second form, as
  // {170, 100, 260} equals {10, 280, 80}.
  for (const Vec3& e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    Quat q = quat_from_euler(e);
    // The limit is wider than elsewhere because angles read back near the lock lose precision.
    EXPECT_LT(quat_angle(quat_from_euler(euler_from_quat(q)), q), 0.05f);
  }
}

// ---- math helpers

TEST(MathHelpers, SlerpAndRotateTowards) {
  Quat a = quat_identity();
  Quat b = quat_from_euler({0, 90, 0});
  EXPECT_NEAR(quat_angle(a, quat_slerp(a, b, 0.5f)), 45.0f, 1e-3f);
  EXPECT_LT(quat_angle(quat_slerp(a, b, 2.0f), b), 1e-3f);  // t clamps
  EXPECT_LT(quat_angle(quat_slerp(a, b, -1.0f), a), 1e-3f);
  EXPECT_NEAR(quat_angle(a, rotate_towards(a, b, 30.0f)), 30.0f, 1e-3f);
  EXPECT_LT(quat_angle(rotate_towards(a, b, 500.0f), b), 1e-3f);  // no overshoot

  // Directions: angle and length blend separately, and opposite vectors still turn.
  Vec3 half = slerp(Vec3(1, 0, 0), Vec3(0, 0, 3), 0.5f);
  // Halfway between lengths 1 and 3 is 2, while the direction covers half of the 90 degrees. A
  // straight blend would give (0.5, 0, 1.5), with neither result.
  EXPECT_NEAR(glm::length(half), 2.0f, 1e-4f);
  EXPECT_NEAR(angle(half, Vec3(1, 0, 0)), 45.0f, 1e-3f);
  // A straight blend of opposite vectors passes through zero halfway and has no direction there.
  // Here the length stays 1 and the turn is half of 180 degrees.
  Vec3 across = slerp(Vec3(1, 0, 0), Vec3(-1, 0, 0), 0.5f);
  EXPECT_NEAR(glm::length(across), 1.0f, 1e-4f);
  EXPECT_NEAR(angle(across, Vec3(1, 0, 0)), 90.0f, 1e-2f);
}

TEST(MathHelpers, MoveTowardsStopsAtTheTarget) {
  struct Case {
    float from, to, step, want;
  };
  // The step is a size without a sign, and the target decides the direction: from 0 to -1 a step
  // of 0.25 gives -0.25.
  const Case cases[] = {{0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {0, -1, 0.25f, -0.25f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(move_towards(c.from, c.to, c.step), c.want) << c.from << "->" << c.to;

  expect_near(move_towards(Vec3(0), Vec3(0, 0, 10), 4), {0, 0, 4});
  // The distance is 5, so a step of 50 lands on the target and not beyond it.
  expect_near(move_towards(Vec3(0), Vec3(0, 3, 4), 50), {0, 3, 4});
  // Angles go the short way round.
  EXPECT_FLOAT_EQ(move_towards_angle(350, 10, 5), 355);
  // The result is signed, from the first angle to the second: +20 through 360, not -340.
  EXPECT_FLOAT_EQ(delta_angle(350, 10), 20);
  EXPECT_FLOAT_EQ(delta_angle(10, 350), -20);
}

TEST(MathHelpers, LookRotationPointsZAndKeepsUp) {
  const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
  for (const Vec3& d : dirs) {
    SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
    Quat q = look_rotation(d);
    expect_near(q * vec3::forward, glm::normalize(d));
    EXPECT_NEAR(glm::dot(q * vec3::up, glm::normalize(d)), 0.0f, 1e-4f);  // a proper frame even straight up
    // Straight up or down, no heading follows from the direction, so the upright and no-roll
    // checks hold only for the others.
    if (std::abs(d.y) < 0.99f * glm::length(d)) {
      EXPECT_GT((q * vec3::up).y, 0.0f);
      EXPECT_NEAR((q * vec3::right).y, 0.0f, 1e-4f);  // no roll
    }
  }
  // A zero direction cannot be normalised, so it has a defined answer: the identity.
  EXPECT_LT(quat_angle(look_rotation(Vec3(0)), quat_identity()), 1e-4f);
}

// ---- transforms in a hierarchy

TEST(TransformHierarchy, LocalAndWorldComposeThroughParents) {
  TestWorld w;
  SceneObject& a = w->create_object("A");
  SceneObject& b = w->create_object("B", &a);
  SceneObject& c = w->create_object("C", &b);
  a.transform().set_local_position({10, 0, 0});
  a.transform().set_local_euler_angles({0, 90, 0});
  a.transform().set_local_scale({2, 2, 2});
  b.transform().set_local_position({0, 0, 1});  // 2 m ahead of A after scale, along A's +Z (= world +X)
  c.transform().set_local_position({0, 1, 0});

  expect_near(b.transform().position(), {12, 0, 0});
  // C's local (0, 1, 0) is doubled by A's scale, and the yaw leaves Y alone, so it sits 2 above B.
  expect_near(c.transform().position(), {12, 2, 0});
  expect_near(b.transform().forward(), {1, 0, 0});
  expect_near(c.transform().lossy_scale(), {2, 2, 2});
  expect_near(c.transform().euler_angles(), {0, 90, 0}, 1e-3f);
  // The inverse undoes the steps in reverse: the offset (2, 2, 0) turns back to (0, 2, 2), then
  // halves to (0, 1, 1).
  expect_near(a.transform().inverse_transform_point(c.transform().position()), {0, 1, 1});

  // Setting the world pose writes the local one through the parents.
  c.transform().set_position({10, 0, 0});
  // From B at (12, 0, 0) the target lies 2 toward world -X, which is B's own -Z, and A's scale
  // halves it to 1.
  expect_near(c.transform().local_position(), {0, 0, -1});
  c.transform().set_euler_angles({0, 0, 0});
  // A's yaw of 90 has to be cancelled for C to face world forward, and -90 reads back as 270.
  expect_near(c.transform().local_euler_angles(), {0, 270, 0}, 1e-3f);
}

TEST(TransformHierarchy, ReparentKeepsWorldPoseOrLocalPose) {
  for (bool keep_world : {true, false}) {
    SCOPED_TRACE(keep_world ? "keep world" : "keep local");
    TestWorld w;
    SceneObject& parent = w->create_object("P");
    parent.transform().set_position({5, 0, 0});
    parent.transform().set_euler_angles({0, 90, 0});
    parent.transform().set_local_scale({2, 1, 1});
    SceneObject& o = w->create_object("O");
    o.transform().set_position({1, 2, 3});
    o.transform().set_euler_angles({0, 45, 0});

    // With keep_world the local pose is rewritten to hold the world one; without it the local
    // numbers stay and the object moves in the world.
    o.transform().set_parent(&parent.transform(), keep_world);
    ASSERT_EQ(o.transform().parent(), &parent.transform());
    if (keep_world) {
      expect_near(o.transform().position(), {1, 2, 3});
      expect_near(o.transform().euler_angles(), {0, 45, 0}, 1e-3f);
      expect_near(o.transform().lossy_scale(), {1, 1, 1});
    } else {
      expect_near(o.transform().local_position(), {1, 2, 3});
      expect_near(o.transform().local_euler_angles(), {0, 45, 0}, 1e-3f);
      expect_near(o.transform().position(), parent.transform().transform_point({1, 2, 3}));
    }
    // Under a parent the object must leave the root list, or it would be found twice.
    EXPECT_EQ(w->roots().size(), 1u);

    // And back out to the root list, in creation order.
    Vec3 before = o.transform().position();
    o.transform().set_parent(nullptr, true);
    expect_near(o.transform().position(), before);
    ASSERT_EQ(w->roots().size(), 2u);
    EXPECT_EQ(w->roots()[1], &o);
  }
}

TEST(TransformHierarchy, RefusesACycle) {
  TestWorld w;
  SceneObject& a = w->create_object("A");
  SceneObject& b = w->create_object("B", &a);
  int errors = log::error_count();
  // B already hangs below A, so accepting this would make a loop that a walk up the parents never
  // leaves. The refusal logs an error and keeps the old parent.
  a.transform().set_parent(&b.transform());
  EXPECT_EQ(log::error_count(), errors + 1);
  EXPECT_EQ(a.transform().parent(), nullptr);
  a.transform().set_parent(&a.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST(TransformHierarchy, ReparentUnderInactiveParentDisablesTheObject) {
  TestWorld w;
  SceneObject& off = w->create_object("Off");
  off.set_active(false);
  SceneObject& o = w->create_object("O");
  auto* r = o.add_component<Recorder>();
  // The object's own active flag is untouched. Its state in the hierarchy changes through the
  // parent, and the component must hear of it just as with a direct switch.
  o.transform().set_parent(&off.transform());
  EXPECT_FALSE(o.active_in_hierarchy());
  EXPECT_EQ(r->disables, 1);
  o.transform().set_parent(nullptr);
  EXPECT_TRUE(o.active_in_hierarchy());
  // The first enable came when the component was added, the second on leaving the inactive parent.
  EXPECT_EQ(r->enables, 2);
}

TEST(TransformHierarchy, LookAtWorksUnderARotatedParent) {
  TestWorld w;
  SceneObject& p = w->create_object("P");
  p.transform().set_euler_angles({0, 130, 20});
  SceneObject& eye = w->create_object("Eye", &p);
  // A world position, set after parenting, so the parent's turn does not shift it and the expected
  // directions can be worked out from (1, 1, 1).
  eye.transform().set_position({1, 1, 1});

  const Vec3 targets[] = {{1, 1, 11}, {-4, 1, 1}, {1, 6, 6}};
  for (const Vec3& t : targets) {
    eye.transform().look_at(t);
    expect_near(eye.transform().forward(), glm::normalize(t - Vec3(1, 1, 1)));
    // The parent is rolled by 20 degrees, so a level right axis shows that the local rotation
    // cancels that roll.
    EXPECT_NEAR(eye.transform().right().y, 0.0f, 1e-4f);
  }
  // Looking at its own position changes nothing.
  Quat before = eye.transform().rotation();
  // The direction is zero here, for which look_rotation gives the identity, so look_at must keep
  // the present rotation and not pass that result on.
  eye.transform().look_at(eye.transform().position());
  EXPECT_LT(quat_angle(before, eye.transform().rotation()), 1e-4f);
}

TEST(TransformHierarchy, RotateInSelfAndWorldSpace) {
  TestWorld w;
  SceneObject& o = w->create_object("O");
  o.transform().set_euler_angles({90, 0, 0});  // facing down
  o.transform().rotate({0, 90, 0}, Space::self);  // about its own up, which is world +Z
  expect_near(o.transform().forward(), {1, 0, 0});
  o.transform().set_euler_angles({90, 0, 0});
  o.transform().rotate({0, 90, 0}, Space::world);  // about world up: still facing down
  expect_near(o.transform().forward(), {0, -1, 0});

  o.transform().set_euler_angles({0, 0, 0});
  o.transform().set_position({1, 0, 0});
  // Moves the object around the point and turns it by the same angle: +X goes to -Z, and the
  // facing goes from +Z to +X.
  o.transform().rotate_around({0, 0, 0}, vec3::up, 90);
  expect_near(o.transform().position(), {0, 0, -1});
  expect_near(o.transform().forward(), {1, 0, 0});
}

}  // namespace
}  // namespace sl::test

namespace sl::test {
namespace {

// The world pose is cached; every way a pose can change must reach the reads below it.
TEST(TransformCache, AChangeAnywhereAboveIsSeenBelow) {
  TestWorld w;
  SceneObject& a = w->create_object("A");
  SceneObject& b = w->create_object("B", &a);
  SceneObject& c = w->create_object("C", &b);
  c.transform().set_local_position({0, 0, 1});
  expect_near(c.transform().position(), {0, 0, 1});  // cached from here on
  // The version is taken after a read, so that the cached pose and the number belong together.
  uint32_t v = c.transform().world_version();

  a.transform().set_local_position({5, 0, 0});
  expect_near(c.transform().position(), {5, 0, 1});
  EXPECT_NE(c.transform().world_version(), v);
  v = c.transform().world_version();
  EXPECT_EQ(c.transform().world_version(), v) << "a read alone must not look like a change";

  b.transform().set_local_euler_angles({0, 90, 0});  // +Z turns to +X
  // C is 1 ahead of B, which sits at (5, 0, 0), and ahead now means +X.
  expect_near(c.transform().position(), {6, 0, 0});
  a.transform().set_local_scale({2, 2, 2});
  // A's scale stretches the offset from 1 to 2, while A's own position is not scaled: 5 + 2 = 7.
  expect_near(c.transform().position(), {7, 0, 0});
  expect_near(c.transform().lossy_scale(), {2, 2, 2});
  a.transform().rotate({0, 0, 90}, Space::self);
  // B's yaw turns C's right axis to -Z, and A's roll about Z then leaves it there.
  expect_near(c.transform().right(), {0, 0, -1});

  // Reading a parent between changes leaves the child stale-marked, not stale.
  expect_near(b.transform().position(), {5, 0, 0});
  a.transform().set_position({0, 0, 0});
  // A's roll turns the offset of 2 along +X to +Y, and A now stands at the origin.
  expect_near(c.transform().position(), {0, 2, 0}, 1e-3f);

  // Moving to another parent (world pose kept, or local pose kept) and back to the root.
  SceneObject& d = w->create_object("D");
  d.transform().set_position({100, 0, 0});
  Vec3 before = c.transform().position();
  c.transform().set_parent(&d.transform(), true);
  expect_near(c.transform().position(), before, 1e-3f);
  // Only the new parent moves, so C following by exactly 100 shows that its cache now hangs on D.
  d.transform().set_position({200, 0, 0});
  expect_near(c.transform().position(), before + Vec3(100, 0, 0), 1e-3f);
  c.transform().set_parent(&d.transform(), false);  // already its parent: no change
  c.transform().set_parent(nullptr, false);
  // Without a parent and with the local pose kept, world and local position are the same numbers.
  // A stale cache would still include D's 200.
  expect_near(c.transform().position(), c.transform().local_position());
  // glm indexes a matrix by column, so [3] is the translation. Reading the matrix checks it along
  // with the position.
  expect_near(c.transform().local_to_world()[3], Vec4(c.transform().local_position(), 1));
}

}  // namespace
}  // namespace sl::test
