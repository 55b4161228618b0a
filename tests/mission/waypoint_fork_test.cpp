// Waypoint records at creation, and forks of the rail: arrows dropped at the fork, taken with the
// fire button over them, one move at a time.
#include "controller_rig.h"

#include "engine/render/camera.h"
#include "mission/AMBWaypointArrow.h"

using namespace mission_test;
using Ambush::AMBWaypointArrow;

// Both records are read straight after load, with no step in between, so these values must already
// be set when the waypoint is created.
TEST(WaypointRecord, CreationSwitchesOffThePreviewCameraAndSetsTheSpeed) {
  Rig r;
  r.load("mission_rail");
  AMBWaypoint* w1 = r.waypoint("W1");
  EXPECT_FALSE(w1->object().get_component<sl::Camera>()->enabled());
  EXPECT_FLOAT_EQ(w1->moveSpeed, 15) << "the designer's 40 is replaced";
  EXPECT_FLOAT_EQ(r.waypoint("W0")->moveSpeed, 15);
  EXPECT_TRUE(r.waypoint("W0")->waitForEnemies);
}

namespace {

// Arrows marked for destruction are skipped, so a taken arrow stops counting even if the world
// still returns it.
std::vector<AMBWaypointArrow*> arrows(Rig& r) {
  std::vector<AMBWaypointArrow*> out;
  for (AMBWaypointArrow* a : r.w->find_components<AMBWaypointArrow>())
    if (!a->is_destroying()) out.push_back(a);
  return out;
}

// Null means no live arrow leads to the branch, which is how a test sees that an arrow was taken.
AMBWaypointArrow* arrow_to(Rig& r, const std::string& branch) {
  for (AMBWaypointArrow* a : arrows(r))
    if (a->targetWaypoint.get() == r.waypoint(branch)) return a;
  return nullptr;
}

// Holds the fire button with the pointer over the arrow's collider, as the player takes it.
void press_on(Rig& r, AMBWaypointArrow* arrow) {
  auto* box = arrow->object().get_component<sl::BoxCollider>();
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_NE(box, nullptr);
  // The collider's centre is in the arrow's local space, so it goes to world space first and then
  // through the main camera to the screen position a finger event needs.
  const sl::Vec3 centre = arrow->transform().transform_point(box->center);
  const sl::Vec3 screen = sl::Camera::main(*r.w)->world_to_screen_point(centre);
  r.finger(sl::InputEvent::Kind::touch_down, screen.x, screen.y);
  r.finger(sl::InputEvent::Kind::touch_up, screen.x, screen.y);
}

}  // namespace

TEST(WaypointFork, ArrowsAppearForEachBranchAndThePlayerWaits) {
  Rig r;
  AMBGameController* c = r.load("mission_fork");
  r.start_mission();
  EXPECT_NE(r.soldier("Meet", 0), nullptr) << "the meeting waypoint's soldier is spawned on the first frame";
  ASSERT_EQ(arrows(r).size(), 2u);
  for (const char* branch : {"Left", "Right"}) {
    SCOPED_TRACE(branch);
    AMBWaypointArrow* a = arrow_to(r, branch);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->transform().position(), sl::Vec3(0, 0, 0));
    // The fork's arrows stand at the origin, so a branch's position is also the direction from the
    // arrow to it.
    const sl::Vec3 to_branch = sl::normalized(r.waypoint(branch)->transform().position());
    EXPECT_NEAR(sl::angle(a->transform().forward(), to_branch), 0, 0.1f) << "turned toward its branch";
  }
  // With no arrow taken, a hundred steps must leave the player standing at the fork.
  r.step(100);
  EXPECT_FALSE(c->playerMoving);
  EXPECT_EQ(c->currentWaypoint.get(), r.waypoint("Fork"));
}

TEST(WaypointFork, TakingAnArrowMovesAlongItsBranchAndASecondArrowStartsNoSecondMove) {
  Rig r;
  AMBGameController* c = r.load("mission_fork");
  r.start_mission();
  AMBWaypointArrow* left = arrow_to(r, "Left");
  AMBWaypointArrow* right = arrow_to(r, "Right");
  ASSERT_TRUE(left && right);
  // Held from before the move, so that the message below can still be sent to this arrow's object.
  sl::Ref<sl::SceneObject> right_object = &right->object();

  press_on(r, left);
  EXPECT_TRUE(c->playerMoving);
  r.step();
  EXPECT_EQ(arrow_to(r, "Left"), nullptr) << "the taken arrow is gone";

  // The other arrow taken during the move is used up but does not start a competing move.
  r.w->send_message(*right_object, "Pickup", sl::Variant(static_cast<sl::Component*>(r.player())));
  // The branch is current only in passing, and the route ends at Meet either way, so each step
  // adds to these flags; the final state alone could not tell which branch was taken.
  bool reached_left = false, reached_right = false;
  ASSERT_TRUE(r.step_until([&] {
    reached_left |= c->currentWaypoint.get() == r.waypoint("Left");
    reached_right |= c->currentWaypoint.get() == r.waypoint("Right");
    // Waiting for the move to end as well makes the distance check below measure a player at rest.
    return c->currentWaypoint.get() == r.waypoint("Meet") && !c->playerMoving;
  }));
  EXPECT_TRUE(reached_left);
  EXPECT_FALSE(reached_right);
  EXPECT_EQ(c->enemiesLeft, 1);
  EXPECT_NEAR(sl::distance(r.player()->transform().position(), r.waypoint("Meet")->transform().position()), 0, 0.5f);
}

TEST(WaypointFork, ArrowLeftAtAPassedForkDoesNotPullThePlayerBack) {
  Rig r;
  AMBGameController* c = r.load("mission_fork");
  r.start_mission();
  sl::Ref<sl::SceneObject> right = &arrow_to(r, "Right")->object();
  press_on(r, arrow_to(r, "Left"));
  ASSERT_TRUE(r.step_until([&] { return c->currentWaypoint.get() == r.waypoint("Meet") && !c->playerMoving; }));
  // Checked before the reference is dereferenced for the message.
  ASSERT_TRUE(right) << "untaken arrows stay at the fork";
  r.w->send_message(*right, "Pickup", sl::Variant(static_cast<sl::Component*>(r.player())));
  // Gives a wrongly started move time to show itself.
  r.step(50);
  EXPECT_EQ(c->currentWaypoint.get(), r.waypoint("Meet"));
  EXPECT_FALSE(c->playerMoving);
}

TEST(WaypointFork, WithoutAnArrowTemplateThePlayerTakesTheFirstBranch) {
  Rig r;
  AMBGameController* c = r.load("mission_fork");
  // Cleared after loading but before the first step, so the fork is reached with no template to
  // drop.
  c->waypointArrow = nullptr;
  bool reached_left = false;
  ASSERT_TRUE(r.step_until([&] {
    reached_left |= c->currentWaypoint.get() == r.waypoint("Left");
    return c->currentWaypoint.get() == r.waypoint("Meet");
  }));
  EXPECT_TRUE(reached_left);
  EXPECT_TRUE(arrows(r).empty());
}
