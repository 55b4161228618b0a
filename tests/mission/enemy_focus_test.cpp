// The enemy marker: the targeter shows over the first listed soldier 0.5 s after arrival and
// after each kill, with the pointer cue; later focuses sometimes send a civilian walking.
#include "cover_rig.h"

#include "actors/Civilian.h"
#include "actors/enemy_attacking_1.h"
#include "engine/render/camera.h"

using namespace cover_test;

namespace {

// Where the targeter stands on the screen, and where the main camera sees a soldier's chest.
sl::Vec2 targeter_point(CoverRig& r) { return sl::Vec2(r.targeter()->transform().position()); }
sl::Vec2 chest_point(CoverRig& r, sl::SceneObject& soldier) {
  const sl::Vec3 p = sl::Camera::main(*r.w)->world_to_screen_point(soldier.transform().find("Chest")->position());
  return {p.x, p.y};
}
bool walking(sl::SceneObject* civilian) { return civilian->get_component<Civilian>()->can_move; }

}  // namespace

TEST(EnemyFocus, TheTargeterMarksTheNextSoldierHalfASecondAfterArrivalAndAfterEachKill) {
  CoverRig r(1, "cover_focus");
  AMBGameController* c = r.ctrl();
  r.step();  // the first frame arrives at W1
  r.step(23);
  EXPECT_FALSE(r.targeter()->active_self()) << "not before 0.5 s";
  r.step(3);
  ASSERT_TRUE(r.targeter()->active_self());
  sl::SceneObject* first = &r.soldier("W1", 0)->object();
  EXPECT_EQ(&c->objToFocus->transform().root().object(), first);
  EXPECT_LT(glm::length(targeter_point(r) - chest_point(r, *first)), 1.0f) << "over soldier 1, not the screen centre";
  EXPECT_EQ(r.messages("play_pointer"), 1);

  r.step(40);  // past the start delay
  // Each kill hides the marker; half a second later it is over the soldier now listed first.
  for (int kill = 0; kill < 2; ++kill) {
    SCOPED_TRACE(kill);
    r.soldier("W1", 0)->damage_is(500);
    r.step();
    EXPECT_FALSE(r.targeter()->active_self());
    r.step(23);
    EXPECT_FALSE(r.targeter()->active_self());
    r.step(3);
    ASSERT_TRUE(r.targeter()->active_self());
    sl::SceneObject* next = &r.soldier("W1", 0)->object();
    EXPECT_LT(glm::length(targeter_point(r) - chest_point(r, *next)), 1.0f);
    EXPECT_EQ(r.messages("play_pointer"), 2 + kill);
  }
  // The last kill of the waypoint: no soldier is left to mark, so no marker sits on a stale spot.
  r.soldier("W1", 0)->damage_is(500);
  r.step(30);
  EXPECT_FALSE(r.targeter()->active_self());
  EXPECT_EQ(r.messages("play_pointer"), 3);
}

TEST(EnemyFocus, TheFirstFocusNeverSendsACivilianALaterOneHalfTheTime) {
  int sent_first = 0, sent_later = 0;
  const int runs = 40;
  for (int seed = 1; seed <= runs; ++seed) {
    CoverRig r(uint64_t(seed), "cover_focus");
    r.start_mission();
    sl::SceneObject* c1 = r.w->find_path("Env/W1/C1");
    sl::SceneObject* c2 = r.w->find_path("Env/W1/C2");
    sent_first += walking(c1) || walking(c2) ? 1 : 0;
    r.soldier("W1", 0)->damage_is(500);
    r.step(30);
    sent_later += walking(c1) ? 1 : 0;
    EXPECT_FALSE(walking(c2)) << "only the first listed civilian is sent";
  }
  EXPECT_EQ(sent_first, 0);
  EXPECT_GT(sent_later, runs / 4);
  EXPECT_LT(sent_later, runs * 3 / 4);
}

TEST(EnemyFocus, ASoldierWithoutAFocusPointIsMarkedItself) {
  CoverRig r(1, "cover_focus");
  r.step();
  for (auto& e : r.waypoint("W1")->enemies) e->get_component<enemy_attacking_1>()->objToFocusOn = nullptr;
  r.step(30);
  ASSERT_TRUE(r.targeter()->active_self());
  EXPECT_EQ(r.ctrl()->objToFocus.get(), &r.soldier("W1", 0)->object());
}
