// The two movement add-ons: the path walks its loop of points, passing over a missing one, and the
// flier drifts only inside its box around where it started.
#include <gtest/gtest.h>

#include <vector>

#include "actors/AMBEnemyPath.h"
#include "actors/AMBEnemy_fixture.h"
#include "actors/AMBFlier.h"

using framework_test::Field;

TEST(AMBEnemyPath, WalksTheLoopInOrderPassingOverAMissingPoint) {
  Field f;
  sl::SceneObject& walker = f.w->create_object("Walker");
  auto* path = walker.add_component<Ambush::AMBEnemyPath>();
  std::vector<sl::Vec3> points = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  for (size_t i = 0; i < points.size(); ++i) {
    sl::SceneObject& p = f.w->create_object("P" + std::to_string(i));
    p.transform().set_position(points[i]);
    path->pathPoints.push_back(&p);
  }
  path->pathPoints.insert(path->pathPoints.begin() + 2, sl::Ref<sl::SceneObject>{});  // a point since removed
  path->moveDelayRange = {0.1f, 0.1f};
  path->moveSpeed = 20;
  // The first move goes to the point after the current one (P1); the empty slot costs one delay.
  std::vector<int> visited;
  for (int frame = 0; frame < 600 && visited.size() < 5; ++frame) {
    f.step();
    for (size_t i = 0; i < points.size(); ++i)
      if (sl::distance(walker.transform().position(), points[i]) <= 0.5f && !path->isMoving &&
          (visited.empty() || visited.back() != int(i)))
        visited.push_back(int(i));
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST(AMBFlier, DriftsOnlyInsideItsBoxAroundTheStart) {
  Field f;
  sl::SceneObject& bird = f.w->create_object("Bird");
  bird.transform().set_position({0, 10, 0});
  auto* flier = bird.add_component<Ambush::AMBFlier>();
  flier->flyingAreaCenter = {0, 2, 0};
  flier->flyingAreaSize = {4, 2, 6};
  flier->moveDelayRange = {0.2f, 0.2f};
  sl::Vec3 lo{1e9f}, hi{-1e9f};
  f.step(300);  // from the start, above the box, into it
  for (int frame = 0; frame < 1500; ++frame) {
    f.step();
    lo = glm::min(lo, bird.transform().position());
    hi = glm::max(hi, bird.transform().position());
  }
  EXPECT_EQ(flier->flyingAreaCenter, (sl::Vec3{0, 12, 0})) << "made absolute once";
  // Inside the box (with the arrival margin) once there, and it did move about.
  EXPECT_GE(lo.x, -2.5f);
  EXPECT_LE(hi.x, 2.5f);
  EXPECT_GE(lo.y, 10.5f);
  EXPECT_LE(hi.y, 13.5f);
  EXPECT_GE(lo.z, -3.5f);
  EXPECT_LE(hi.z, 3.5f);
  EXPECT_GT(hi.x - lo.x, 1.0f);
}
