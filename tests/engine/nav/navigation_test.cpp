/*
 * Checks path finding over a mesh built from box sources and the agents that walk it as a crowd.
 * The tests load small scenes, take the Navigation service and an agent, set a destination and
 * step the world, so positions and velocities come out of whole frames. WallScene bundles that
 * set-up for the scene with a wall, and its walk() runs until the agent has neither a pending nor
 * a current path. Where a test changes the sources after loading, it calls rebuild() before it
 * looks at the mesh. Positions are compared with tolerances because the mesh is built from voxels
 * and lies slightly off the geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/navigation.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

// nav_wall: a 20 x 20 floor (top at y = 0) with a wall across it at z = 0 from x = -6 to 6,
// made from a unit box by rotation and scale, and a 4 x 2 x 4 block over x, z in 4..8, tall
// enough for an agent to fit inside were only its faces carved; Walker starts at (0, 0, -5).
constexpr float k_wall_half_x = 6, k_wall_half_z = 0.25f;
// Straight across the wall from where Walker starts, so the direct line is blocked and a path has
// to bend round one end.
const Vec3 k_goal{0, 0, 5};

// Looks at the footprint alone, ignoring height, and is not widened by an agent's radius: it tells
// whether the centre of an agent is in the wall.
bool inside_wall(Vec3 p) { return std::abs(p.x) < k_wall_half_x && std::abs(p.z) < k_wall_half_z; }

// A fresh world for each use. The two pointers refer to things inside w, so walker must not be
// used once its object has been destroyed.
struct WallScene {
  TestWorld w;
  Navigation* nav = nullptr;
  NavMeshAgent* walker = nullptr;
  WallScene() {
    w.load("nav_wall");
    nav = w->service<Navigation>();
    walker = w->find("Walker")->get_component<NavMeshAgent>();
  }
  // Steps until the agent has arrived (no path left) or the time runs out; returns frames run.
  int walk(NavMeshAgent& a, float max_seconds, const std::function<void(Vec3)>& each = {}) {
    int frames = 0;
    // Time is counted at 60 frames a second, so 20 seconds allow 1200 frames. Running out returns
    // the full 1200, which is why callers assert that the result is below 20 * 60.
    for (; frames < int(max_seconds * 60); ++frames) {
      w.step();
      // Called before the arrival check, so the callback also sees the final frame.
      if (each) each(a.transform().position());
      // A pending path counts as walking. Without that test a walk whose path is still being
      // worked out would look finished in its first frame.
      if (!a.path_pending() && !a.has_path()) break;
    }
    return frames;
  }
};

TEST(NavMesh, BuildsFromRotatedScaledSourcesAndPathsRoundTheWall) {
  WallScene s;
  ASSERT_TRUE(s.nav->has_mesh());
  EXPECT_GT(s.nav->polygon_count(), 0);
  EXPECT_EQ(s.nav->dump()["agents"], 1);

  std::vector<Vec3> corners;
  ASSERT_TRUE(s.nav->calculate_path({0, 0, -5}, k_goal, corners));
  // A start, an end and at least one bend between them.
  ASSERT_GE(corners.size(), 3u);
  bool round_an_end = false;
  for (Vec3 c : corners) {
    EXPECT_FALSE(inside_wall(c)) << c.x << "," << c.z;
    round_an_end |= std::abs(c.x) >= k_wall_half_x + 0.3f;  // kept the agent radius from the wall's end
  }
  EXPECT_TRUE(round_an_end);
  EXPECT_NEAR(distance(corners.back(), k_goal), 0, 0.2f);
  // The obstacles' volumes are carved out, not just their faces.
  EXPECT_FALSE(s.nav->sample_position({0, 0, 0}, 0.2f));
  // The block reaches 2 units from its centre at (6, 6), so a search radius of 1.5 stays inside it
  // and must find nothing.
  EXPECT_FALSE(s.nav->sample_position({6, 0, 6}, 1.5f));
  // The straight line from z = 3 to z = 9 at x = 6 would cut through the block.
  ASSERT_TRUE(s.nav->calculate_path({6, 0, 3}, {6, 0, 9}, corners));
  for (size_t i = 1; i < corners.size(); ++i)
    for (float t = 0; t <= 1; t += 0.05f) {
      // Samples each leg in steps of a twentieth, since a leg can cross the block even when both
      // its corners lie outside.
      Vec3 p = lerp(corners[i - 1], corners[i], t);
      EXPECT_FALSE(p.x > 4 && p.x < 8 && p.z > 4 && p.z < 8) << "through the block at " << p.x << "," << p.z;
    }
  EXPECT_FALSE(s.nav->calculate_path({0, 0, -5}, {40, 0, 40}, corners));
  // The vector still held the previous path, so a failed search has to empty it rather than leave
  // it alone.
  EXPECT_TRUE(corners.empty());
}

// What counts is which way a face points once the box has been posed. Half a turn brings the
// former underside to the top, and a negative scale reverses the winding of the faces; both must
// still give a floor. A box of 1 x 10 x 10 turned by 90 degrees about z lies as 10 x 1 x 10.
TEST(NavMesh, FloorFacesUpWhateverTheBoxPose) {
  struct Case {
    const char* what;
    Vec3 size, euler, scale;
    bool walkable_top;
  };
  const Case cases[] = {
      {"plain box", {10, 1, 10}, {0, 0, 0}, {1, 1, 1}, true},
      {"flat plane", {10, 0, 10}, {0, 0, 0}, {1, 1, 1}, true},
      {"upside down", {10, 1, 10}, {180, 0, 0}, {1, 1, 1}, true},
      {"on its side, scaled flat", {1, 10, 10}, {0, 0, 90}, {1, 1, 1}, true},
      {"mirrored by scale", {10, 1, 10}, {0, 30, 0}, {-1, 1, 1}, true},
      {"tilted past the slope limit", {10, 1, 10}, {0, 0, 60}, {1, 1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    w.load("nav_empty");
    SceneObject& floor = w->create_object("Floor");
    floor.transform().set_local_euler_angles(c.euler);
    floor.transform().set_local_scale(c.scale);
    // Lowers only the unrotated box that has a thickness, which puts its top at y = 0. The others
    // stay centred on y = 0, so the turned slabs have their top at 0.5, still well within 2 units
    // of the sample point at y = 1.
    floor.transform().set_position({0, -0.5f * (c.size.y > 0 && c.euler == Vec3(0) ? 1.0f : 0.0f), 0});
    floor.add_component<NavMeshSource>()->size = c.size;
    // The floor was added after the scene had loaded, so the mesh has to be built now. The result
    // is false when nothing walkable comes out, as with the 60 degree tilt.
    EXPECT_EQ(w->service<Navigation>()->rebuild(), c.walkable_top);
    EXPECT_EQ(w->service<Navigation>()->sample_position({0, 1, 0}, 2).has_value(), c.walkable_top);
  }
}

TEST(NavMeshAgent, WalksRoundTheWallAndStopsAtItsStoppingDistance) {
  for (float stopping : {0.0f, 0.5f, 2.0f}) {
    SCOPED_TRACE(fmt::format("stopping distance {}", stopping));
    WallScene s;
    s.walker->stopping_distance = stopping;
    ASSERT_TRUE(s.walker->set_destination(k_goal));
    // The path may not be ready right after the call, so either state will do.
    EXPECT_TRUE(s.walker->path_pending() || s.walker->has_path());
    float widest = 0;
    bool saw_finite_remaining = false;
    int frames = s.walk(*s.walker, 20, [&](Vec3 p) {
      EXPECT_FALSE(inside_wall(p)) << "frame " << s.w->time().frame_count << " at " << p.x << "," << p.z;
      widest = std::max(widest, std::abs(p.x));
      // An agent without a path reports an infinite distance, so the value is looked at only while
      // there is a path.
      if (s.walker->has_path()) saw_finite_remaining |= std::isfinite(s.walker->remaining_distance());
    });
    ASSERT_LT(frames, 20 * 60) << "never arrived";
    // Staying out of the wall is not enough: the centre has to have passed beyond its end.
    EXPECT_GT(widest, k_wall_half_x);
    EXPECT_TRUE(saw_finite_remaining);
    Vec3 end = s.walker->transform().position();
    float left = distance(end, s.walker->destination());  // the snapped goal, on the mesh
    // With a stopping distance of 2 the walker must end between 1.85 and 2.02 from the goal. With
    // 0 the upper bound is 0.07 and the lower one is negative, so it always holds.
    EXPECT_LE(left, std::max(stopping, 0.05f) + 0.02f);
    EXPECT_GE(left, stopping - 0.15f);  // stopped on reaching the distance, not at the goal
    EXPECT_EQ(s.walker->velocity(), Vec3(0));
    // Half a second more shows that the agent rests there and does not creep on.
    s.w.step(30);
    EXPECT_NEAR(distance(s.walker->transform().position(), end), 0, 1e-3f);
  }
}

TEST(NavMeshAgent, OffMeshDestinationsSnapToTheNearestMeshPoint) {
  struct Case {
    const char* what;
    Vec3 asked;
    bool accepted;
    Vec3 expect;  // the snapped destination when accepted
    float tolerance;
  };
  // Accepted points come back moved onto the mesh, which keeps a margin from edges and obstacles.
  // The floor's edge at x = 10 gives about 9.6, and the wall's face at z = 0.25 gives about 0.65.
  const Case cases[] = {
      {"above the floor", {3, 2.5f, 5}, true, {3, 0, 5}, 0.15f},
      {"past the floor's edge", {11.5f, 0, 2}, true, {9.6f, 0, 2}, 0.25f},
      {"inside the wall", {2, 0, 0.1f}, true, {2, 0, 0.65f}, 0.25f},
      {"far away", {60, 0, 60}, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WallScene s;
    // Sets a valid destination first, so the refused case has something to keep.
    ASSERT_TRUE(s.walker->set_destination({-3, 0, -5}));
    Vec3 before = s.walker->destination();
    EXPECT_EQ(s.walker->set_destination(c.asked), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(s.walker->destination(), before);
      continue;
    }
    EXPECT_NEAR(s.walker->destination().x, c.expect.x, c.tolerance);
    EXPECT_NEAR(s.walker->destination().y, c.expect.y, c.tolerance);
    EXPECT_NEAR(s.walker->destination().z, c.expect.z, c.tolerance);
    s.walk(*s.walker, 20);
    EXPECT_LE(distance(s.walker->transform().position(), s.walker->destination()), 0.55f);
  }
}

TEST(NavMeshAgent, StopKeepsThePathAndResumeFinishesIt) {
  WallScene s;
  ASSERT_TRUE(s.walker->set_destination(k_goal));
  s.w.step(60);
  ASSERT_TRUE(s.walker->has_path());
  s.walker->set_is_stopped(true);
  s.w.step(60);  // brakes at the agent's acceleration
  // Taken after the braking, so the comparison a second later measures rest alone and not the way
  // it took to stop.
  Vec3 held = s.walker->transform().position();
  float left = s.walker->remaining_distance();
  s.w.step(60);
  EXPECT_NEAR(distance(s.walker->transform().position(), held), 0, 1e-3f);
  EXPECT_NEAR(glm::length(s.walker->velocity()), 0, 1e-3f);
  EXPECT_TRUE(s.walker->has_path());
  EXPECT_NEAR(s.walker->remaining_distance(), left, 0.01f);
  EXPECT_NEAR(distance(s.walker->destination(), k_goal), 0, 0.2f);

  // No new destination is given: the kept path alone has to bring the agent to the goal.
  s.walker->set_is_stopped(false);
  s.w.step(10);
  EXPECT_GT(distance(s.walker->transform().position(), held), 0.1f);
  ASSERT_LT(s.walk(*s.walker, 20), 20 * 60);
  EXPECT_LE(distance(s.walker->transform().position(), k_goal), 0.55f);
}

TEST(NavMeshAgent, ResetPathAndWarpEndTheWalk) {
  WallScene s;
  ASSERT_TRUE(s.walker->set_destination(k_goal));
  s.w.step(30);
  s.walker->reset_path();
  EXPECT_FALSE(s.walker->has_path());
  EXPECT_TRUE(std::isinf(s.walker->remaining_distance()));
  // Gives the agent a second to come to rest before its position is taken.
  s.w.step(60);
  Vec3 p = s.walker->transform().position();
  s.w.step(30);
  EXPECT_NEAR(distance(s.walker->transform().position(), p), 0, 1e-3f);

  // The requested height of 1 is dropped in favour of the mesh below it.
  ASSERT_TRUE(s.walker->warp({-5, 1, 5}));
  EXPECT_NEAR(distance(s.walker->transform().position(), Vec3(-5, 0, 5)), 0, 0.15f);
  // A refused warp leaves the agent where it was, which the check after the next ten frames
  // confirms.
  EXPECT_FALSE(s.walker->warp({80, 0, 80}));
  s.w.step(10);
  EXPECT_NEAR(distance(s.walker->transform().position(), Vec3(-5, 0, 5)), 0, 0.15f);
  EXPECT_TRUE(s.walker->is_on_nav_mesh());
}

TEST(NavMeshAgent, AReusedCrowdSlotMovesOnlyItsNewOwner) {
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "walker destroyed" : "walker disabled");
    WallScene s;
    ASSERT_TRUE(s.walker->set_destination(k_goal));
    s.w.step(20);
    if (destroy) {
      s.w->destroy(s.walker->object());
    } else {
      s.walker->set_enabled(false);
    }
    // Disabling takes the agent out at once, while this step gives a destroyed object a frame to
    // go before the count is read.
    s.w.step();
    EXPECT_EQ(s.nav->agent_count(), 0);

    // The newcomer takes the freed slot; the old walk must not carry on through it.
    SceneObject& idle = s.w->create_object("Idle");
    idle.transform().set_position({-4, 0, 6});
    auto* fresh = idle.add_component<NavMeshAgent>();
    EXPECT_EQ(s.nav->agent_count(), 1);
    // Read after the component was added, because joining the crowd may shift the object onto the
    // mesh.
    Vec3 start = idle.transform().position();
    EXPECT_NEAR(start.z, 6, 0.05f);
    // Only the disabled walker can still be called. In the other case the object behind the
    // pointer is gone.
    if (!destroy) {
      EXPECT_FALSE(s.walker->set_destination({-4, 0, -8}));  // a stale agent steers nobody
    }
    s.w.step(120);
    EXPECT_NEAR(distance(idle.transform().position(), start), 0, 1e-3f);
    EXPECT_FALSE(fresh->has_path());
    EXPECT_TRUE(std::isinf(fresh->remaining_distance()));

    // And a second newcomer walking does not drag the first along.
    SceneObject& runner = s.w->create_object("Runner");
    runner.transform().set_position({4, 0, -6});
    ASSERT_TRUE(runner.add_component<NavMeshAgent>()->set_destination({8, 0, -6}));
    s.w.step(120);
    EXPECT_NEAR(distance(idle.transform().position(), start), 0, 1e-3f);
    EXPECT_NEAR(runner.transform().position().x, 8, 0.1f);
  }
}

TEST(NavMeshAgent, CrowdGrowsWithoutLosingWalks) {
  WallScene s;
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 70; ++i) {  // past the first crowd's 64 slots
    SceneObject& o = s.w->create_object(fmt::format("A{}", i));
    // Ten to a row, 1.5 apart in x and 1.1 in z. The last one, i = 69, stands at (4.5, -2.4) and
    // is sent to z = -1.4, which is still short of the wall.
    o.transform().set_position({-9.0f + float(i % 10) * 1.5f, 0, -9.0f + float(i / 10) * 1.1f});
    agents.push_back(o.add_component<NavMeshAgent>());
    agents.back()->radius = 0.3f;
    ASSERT_TRUE(agents.back()->set_destination(o.transform().position() + Vec3(0, 0, 1))) << i;
  }
  // The 70 made here and the scene's Walker.
  EXPECT_EQ(s.nav->agent_count(), 71);
  // Checked before any frame has run, so a walk lost while the crowd was growing cannot hide
  // behind a later arrival.
  for (NavMeshAgent* a : agents) EXPECT_TRUE(a->path_pending() || a->has_path()) << a->name();
  s.w.step(240);
  int arrived = 0;
  for (NavMeshAgent* a : agents) arrived += distance(a->transform().position(), a->destination()) < 0.3f;
  EXPECT_GE(arrived, 60);  // a few may still be jostling in the pack
}

TEST(NavMeshAgent, BrakingIsOptional) {
  struct Case {
    bool auto_braking;
    float min_speed, max_speed;  // near the goal
  };
  for (Case c : {Case{true, 0.0f, 2.5f}, Case{false, 3.0f, 3.6f}}) {
    SCOPED_TRACE(c.auto_braking ? "braking" : "running in");
    WallScene s;
    s.walker->auto_braking = c.auto_braking;
    s.walker->stopping_distance = 0;
    // Start and goal share z = -8, so the route is a straight run of 8 units with no bend to slow
    // the agent down.
    ASSERT_TRUE(s.walker->warp({-8, 0, -8}));
    ASSERT_TRUE(s.walker->set_destination({0, 0, -8}));
    // The speed in the first frame within 0.35 of the goal. It stays at -1 if the agent never gets
    // that close, and then fails the lower bound in both cases.
    float near_speed = -1;
    int frames = s.walk(*s.walker, 10, [&](Vec3 p) {
      if (near_speed < 0 && distance(p, s.walker->destination()) < 0.35f) near_speed = glm::length(s.walker->velocity());
    });
    ASSERT_LT(frames, 600);
    EXPECT_GE(near_speed, c.min_speed);
    EXPECT_LE(near_speed, c.max_speed);
    EXPECT_LE(distance(s.walker->transform().position(), s.walker->destination()), 0.35f);
    EXPECT_EQ(s.walker->velocity(), Vec3(0));
  }
}

TEST(NavMeshAgent, MovingTheTransformByHandTeleportsAndKeepsTheWalk) {
  WallScene s;
  ASSERT_TRUE(s.walker->set_destination(k_goal));
  s.w.step(20);
  // Drops the walker on the far side of the wall. From here the goal is under 3 units away, so
  // five seconds are plenty if the route is worked out again from the new place.
  s.walker->transform().set_position({-2, 0, 7});
  s.w.step();
  EXPECT_NEAR(distance(s.walker->transform().position(), Vec3(-2, 0, 7)), 0, 0.3f);
  ASSERT_LT(s.walk(*s.walker, 5), 5 * 60);
  EXPECT_LE(distance(s.walker->transform().position(), k_goal), 0.55f);
}

TEST(Navigation, RebuildFollowsTheSourcesAndKeepsAgentsWalking) {
  WallScene s;
  ASSERT_TRUE(s.walker->set_destination(k_goal));
  s.w.step(5);
  // The rebuild below uses the sources that are active at that moment, so the wall no longer takes
  // part.
  s.w->find("Wall")->set_active(false);
  ASSERT_TRUE(s.nav->rebuild());
  EXPECT_EQ(s.nav->agent_count(), 1);
  std::vector<Vec3> corners;
  ASSERT_TRUE(s.nav->calculate_path({0, 0, -5}, k_goal, corners));
  EXPECT_EQ(corners.size(), 2u);  // straight through where the wall was
  float widest = 0;
  ASSERT_LT(s.walk(*s.walker, 10, [&](Vec3 p) { widest = std::max(widest, std::abs(p.x)); }), 600);
  // The old route led past x = 6. Staying under 1 shows that the walk was planned again on the new
  // mesh and did not follow its former corners.
  EXPECT_LT(widest, 1);
  EXPECT_LE(distance(s.walker->transform().position(), k_goal), 0.55f);
}

TEST(NavMeshAgent, EnableDisableJoinsAndLeavesTheCrowd) {
  WallScene s;
  ASSERT_TRUE(s.walker->set_destination(k_goal));
  s.w.step(10);
  s.walker->set_enabled(false);
  EXPECT_EQ(s.nav->agent_count(), 0);
  // Leaving the crowd drops the path, and a disabled agent takes no new destination. The test
  // therefore sets the goal again after enabling it.
  EXPECT_FALSE(s.walker->has_path());
  EXPECT_FALSE(s.walker->set_destination(k_goal));
  Vec3 p = s.walker->transform().position();
  s.w.step(30);
  EXPECT_EQ(s.walker->transform().position(), p);
  s.walker->set_enabled(true);
  EXPECT_EQ(s.nav->agent_count(), 1);
  EXPECT_TRUE(s.walker->set_destination(k_goal));
  EXPECT_LT(s.walk(*s.walker, 20), 20 * 60);
}

TEST(NavMeshAgent, TimeScaleZeroFreezesAgents) {
  WallScene s;
  ASSERT_TRUE(s.walker->set_destination(k_goal));
  s.w.step(30);
  s.w->time().time_scale = 0;
  Vec3 p = s.walker->transform().position();
  Quat r = s.walker->transform().rotation();
  s.w.step(120);
  // Compared exactly, as even a tiny drift would mean that the agent still writes to its
  // transform.
  EXPECT_EQ(s.walker->transform().position(), p);
  EXPECT_EQ(s.walker->transform().rotation(), r);
  s.w->time().time_scale = 1;
  // Carries on without a new destination, so the freeze did not cost the walk.
  s.w.step(10);
  EXPECT_GT(distance(s.walker->transform().position(), p), 0.1f);
}

TEST(NavMeshAgent, TurnsTowardItsVelocityAndRidesAtBaseOffset) {
  WallScene s;
  s.walker->base_offset = 1;
  ASSERT_TRUE(s.walker->warp({-8, 0, -8}));
  EXPECT_NEAR(s.walker->transform().position().y, 1, 0.15f);  // the mesh sits up to a voxel above the floor
  ASSERT_TRUE(s.walker->set_destination({8, 0, -8}));  // due +X: a turn of 90 degrees
  s.w.step(15);  // 0.25 s at 120 deg/s: part of the turn only
  float yaw = s.walker->transform().euler_angles().y;
  EXPECT_GT(yaw, 5);
  EXPECT_LT(yaw, 45);
  // With the 15 frames before, 1.25 s have passed. At 120 degrees a second that allows 150
  // degrees, more than the 90 needed.
  s.w.step(60);
  EXPECT_NEAR(s.walker->transform().euler_angles().y, 90, 3);
  EXPECT_NEAR(s.walker->transform().position().y, 1, 0.15f);  // the mesh sits up to a voxel above the floor
}

TEST(Navigation, EachSceneGetsItsOwnMesh) {
  TestWorld w;
  w.load("nav_wall");
  Navigation* nav = w->service<Navigation>();
  // Used as a cheap mark of the first mesh, to tell that the next scene did not keep it.
  int wall_polygons = nav->polygon_count();
  w.load("nav_level");
  EXPECT_TRUE(nav->has_mesh());
  EXPECT_NE(nav->polygon_count(), wall_polygons);
  EXPECT_EQ(nav->agent_count(), 0);  // the old scene's walker left with it
  EXPECT_EQ(nav->settings().cell_size, NavBuildSettings{}.cell_size);
  // Walkable up the low platform's step: a path ends on top of it.
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav->calculate_path({0, 0, -15}, {12, 0.3f, 12}, corners));
  // Voxel rounding lifts the mesh by up to two cell heights above the geometry.
  EXPECT_GE(corners.back().y, 0.25f);
  EXPECT_LE(corners.back().y, 0.55f);
  // A scene without sources is a normal case, so loading it must not add a warning even though it
  // contains an agent.
  int warnings = log::warning_count();
  w.load("nav_empty");
  EXPECT_FALSE(nav->has_mesh());
  EXPECT_FALSE(w->find("Walker")->get_component<NavMeshAgent>()->is_on_nav_mesh());
  EXPECT_EQ(log::warning_count(), warnings);
}

// Without a mesh the queries answer with a refusal and stepping the world still works, agent
// included.
TEST(Navigation, SceneWithoutSourcesHasNoMesh) {
  TestWorld w;
  w.load("nav_empty");
  Navigation* nav = w->service<Navigation>();
  EXPECT_FALSE(nav->has_mesh());
  auto* a = w->find("Walker")->get_component<NavMeshAgent>();
  EXPECT_FALSE(a->set_destination({1, 0, 1}));
  EXPECT_FALSE(a->is_on_nav_mesh());
  EXPECT_FALSE(nav->sample_position({0, 0, 0}, 5));
  std::vector<Vec3> corners;
  EXPECT_FALSE(nav->calculate_path({0, 0, 0}, {1, 0, 1}, corners));
  w.step(5);
  EXPECT_EQ(nav->dump()["polygons"], 0);
}

TEST(Navigation, BadSectionIsReportedWithFileAndSetting) {
  TestWorld w;
  std::vector<std::string> errors = w->check_scene("nav_bad_section");
  std::string all;
  // Joined into one text, so the test does not depend on the order of the messages or on which of
  // them names which setting.
  for (auto& e : errors) all += e + "\n";
  EXPECT_NE(all.find("nav_bad_section.json"), std::string::npos) << all;
  // The misspelled key is looked for exactly as written here, so the report has to quote it as it
  // stands.
  for (const char* key : {"cell_size", "agent_hieght", "max_slope"}) EXPECT_NE(all.find(key), std::string::npos) << key << "\n" << all;
  EXPECT_FALSE(w->load_scene_now("nav_bad_section").empty());

  struct Case {
    Json value;
    size_t errors;
  };
  // The limits themselves are allowed: a radius and a climb of 0 and a slope of 90 pass, while a
  // height of 0 or a slope of 91 gives one error. A section that is not an object is a single
  // error too.
  const Case cases[] = {
      {Json::object(), 0},
      {{{"agent_radius", 0}, {"max_slope", 90}, {"max_climb", 0}}, 0},
      {{{"agent_height", 0}}, 1},
      {{{"max_slope", 91}}, 1},
      {{{"cell_height", 0.001}}, 1},
      {Json::array(), 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errs;
    w->service<Navigation>()->check_section("navigation", c.value, errs);
    EXPECT_EQ(errs.size(), c.errors) << c.value.dump();
  }
}

}  // namespace
}  // namespace sl::test
