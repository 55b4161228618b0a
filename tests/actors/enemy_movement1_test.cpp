/*
 * Drives the cover soldier between firing positions and wander points and watches how those places
 * are shared out. A place is claimed by writing 1 into a lock list and freed by writing 0, and the
 * soldier keeps the index it was given. The tests open or close locks to steer the soldier's next
 * choice, then step the world until the expected state appears or a frame limit runs out.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "actors/dest_positions.h"
#include "actors/enemy_movement1.h"
#include "actors/position_distributor.h"
#include "engine/core/log.h"
#include "support/test_world.h"

namespace {

// A floor with a navigation mesh, the player to the south, four wander points and four firing
// positions: 0 a blocker, 1 a pillar with its step-out point, 2 open ground, 3 another pillar.
struct Cover {
  // The seed feeds the world's random choices, so a test can repeat itself with several different
  // draws of positions.
  explicit Cover(uint64_t seed = 1) : w(SCOPELINE_TEST_FIXTURES, seed) {
    w.load("actors_cover");
    firing = w->find_component<dest_positions>();
    wander = w->find_component<position_distributor>();
  }
  enemy_movement1* soldier(sl::Vec3 at = {0, 0, 0}) {
    sl::SceneObject* o = w->instantiate(*w->load_template("actors_cover_soldier"), at, sl::quat_identity());
    return o->get_component<enemy_movement1>();
  }
  // Only the listed firing positions are free.
  void free_only(std::initializer_list<int> open) {
    // Closing a lock here records no owner, so such a position stays taken until the test itself
    // opens it.
    for (auto& l : firing->pos_free_lock_fired) l = 1;
    for (int i : open) firing->pos_free_lock_fired[size_t(i)] = 0;
  }
  // The default limit of 3600 frames is one minute at 60 frames a second. The condition is tested
  // before each step and once more after the last, so a state that already holds costs no frame.
  bool run_until(const std::function<bool()>& done, int max_frames = 60 * 60) {
    for (int i = 0; i < max_frames; ++i) {
      if (done()) return true;
      w.step();
    }
    return done();
  }
  sl::Vec3 at(const char* path) { return w->find_path(path)->transform().position(); }
  // Distance on the floor plane; height is left out because the soldier's origin and the marker
  // may differ in y.
  static float ground(sl::Vec3 a, sl::Vec3 b) { return glm::length(sl::Vec2(a.x - b.x, a.z - b.z)); }
  int taken() {
    int n = 0;
    // Adding up the locks counts them only because each is 0 or 1.
    for (int l : firing->pos_free_lock_fired) n += l;
    return n;
  }

  sl::test::TestWorld w;
  dest_positions* firing = nullptr;
  position_distributor* wander = nullptr;
};

TEST(FiringPositions, EachIsHeldByOneSoldierAndGivenBackWhenAnotherIsTaken) {
  for (uint64_t seed : {1u, 5u, 9u}) {
    Cover c(seed);
    c.w.step();
    std::vector<enemy_movement1*> soldiers;
    for (int i = 0; i < 3; ++i) soldiers.push_back(c.soldier({float(i), 0, 0}));
    // The second argument is the position held so far, which is to be released when a new one is
    // found; -1 stands for none.
    for (auto* s : soldiers) c.firing->get_random_position_for_firing(*s, s->recieve_pos_firing);
    std::set<int> held;
    // A set drops duplicates, so three entries prove that no two soldiers share a position.
    for (auto* s : soldiers) held.insert(s->recieve_pos_firing);
    EXPECT_EQ(held.size(), 3u) << "seed " << seed;
    EXPECT_EQ(held.count(-1), 0u);
    // Moving on: the old position is free again, the new one is not the old one.
    const int old = soldiers[0]->recieve_pos_firing;
    c.firing->get_random_position_for_firing(*soldiers[0], old);
    EXPECT_NE(soldiers[0]->recieve_pos_firing, old);
    EXPECT_EQ(c.firing->pos_free_lock_fired[size_t(old)], 0);
    // Still three: the soldier took one new position and freed one old one.
    EXPECT_EQ(c.taken(), 3);
  }
}

TEST(FiringPositions, ARequestWithEveryPositionTakenIsRefusedNotLoopedOn) {
  Cover c;
  c.w.step();
  std::vector<enemy_movement1*> soldiers;
  // Five soldiers ask for four positions, so the last is left with -1 and a warning is logged.
  for (int i = 0; i < 5; ++i) soldiers.push_back(c.soldier({float(i), 0, 0}));
  for (auto* s : soldiers) c.firing->get_random_position_for_firing(*s, s->recieve_pos_firing);
  EXPECT_EQ(c.taken(), 4);
  EXPECT_EQ(soldiers[4]->recieve_pos_firing, -1);
  EXPECT_GE(sl::log::warning_count(), 1);
  // A holder with nothing else free keeps its own position.
  c.firing->get_random_position_for_firing(*soldiers[0], soldiers[0]->recieve_pos_firing);
  EXPECT_NE(soldiers[0]->recieve_pos_firing, -1);
  EXPECT_EQ(c.taken(), 4);
}

TEST(FiringPositions, AFallenSoldierGivesItsPositionsBack) {
  Cover c;
  c.w.step();
  enemy_movement1* s = c.soldier({0, 0, -6});
  c.w->send_message(s->object(), "start_shooting");
  c.w.step(2);
  const int held = s->recieve_pos_firing, wander = s->recieve_pos_wand;
  ASSERT_GE(held, 0);
  ASSERT_GE(wander, 0);
  // Far more than a soldier's health, so this one message is lethal. Both the firing lock and the
  // wander lock must then return to 0.
  c.w->send_message(s->object(), "damage_is", 1000.0f);
  c.w.step(2);
  EXPECT_EQ(c.taken(), 0) << "later waves would find every position taken";
  EXPECT_EQ(c.wander->pos_free_lock_wand[size_t(wander)], 0);
}

TEST(CoverSoldier, BehindABlockerItPopsUpFifteenTimesThenRunsOnAtSpeedFour) {
  Cover c;
  c.w.step();
  // With one position open the random choice has a single outcome, which makes the route
  // predictable.
  c.free_only({0});
  enemy_movement1* s = c.soldier({0, 0, -6});
  c.w->send_message(s->object(), "start_shooting");  // as the spawner does, before its first frame
  ASSERT_TRUE(c.run_until([&] { return s->recieve_pos_firing == 0; }, 10));
  ASSERT_TRUE(c.run_until([&] { return s->crouching; })) << "it never reached the firing stand";
  EXPECT_LT(c.ground(s->transform().position(), c.at("Firing/Blocker")), 1.0f);
  EXPECT_TRUE(s->anim->get_bool("crouch") || s->fifteen_times > 0);
  // Opened only after the soldier has settled, so position 0 had to be its first choice.
  c.firing->pos_free_lock_fired[2] = 0;  // somewhere to go next
  int popups = 0, last = 0;
  ASSERT_TRUE(c.run_until([&] {
    // Only rises are added. The count climbs from 0 to 14, which adds 14; the fifteenth pop-up
    // sets it back to 0, and that drop adds nothing.
    if (s->fifteen_times > last) popups += s->fifteen_times - last;
    last = s->fifteen_times;
    return s->recieve_pos_firing != 0;
  }));
  EXPECT_EQ(popups, 14) << "the fifteenth pop-up sends it off and resets the count";
  EXPECT_EQ(s->fifteen_times, 0);
  EXPECT_EQ(s->recieve_pos_firing, 2);
  EXPECT_EQ(c.firing->pos_free_lock_fired[0], 0) << "the blocker is given back";
  EXPECT_FLOAT_EQ(s->navmesh->speed, 4.0f);
  EXPECT_TRUE(c.run_until([&] { return c.ground(s->transform().position(), c.at("Firing/Open")) < 1.0f; }));
}

TEST(CoverSoldier, OnlyItsFirstPillarMakesItStepOut) {
  Cover c;
  c.w.step();
  c.free_only({1});
  enemy_movement1* s = c.soldier({0, 0, -6});
  c.w->send_message(s->object(), "start_shooting");
  ASSERT_TRUE(c.run_until([&] { return s->pillar_bool; })) << "it never settled at the pillar";
  ASSERT_TRUE(c.run_until([&] { return c.ground(s->transform().position(), c.at("Firing/Pillar/StepOut")) < 2.0f; }));
  ASSERT_TRUE(c.run_until([&] { return s->pillar_check; })) << "it never fired from beside the pillar";
  // Until now the other locks were closed, so the soldier had nowhere to go from pillar 1. Opening
  // 3 sends it to the second pillar.
  c.firing->pos_free_lock_fired[3] = 0;
  ASSERT_TRUE(c.run_until([&] { return s->recieve_pos_firing == 3; }));
  EXPECT_EQ(c.firing->pos_free_lock_fired[1], 0);
  // The second pillar: it idles there and leaves without stepping out.
  bool stepped_out = false;
  c.firing->pos_free_lock_fired[2] = 0;
  ASSERT_TRUE(c.run_until([&] {
    // Sampled every frame and latched, because a short visit to the step-out point would be missed
    // by a check at the end.
    stepped_out = stepped_out || c.ground(s->transform().position(), c.at("Firing/Pillar2/StepOut")) < 1.0f;
    return s->recieve_pos_firing == 2;
  }));
  EXPECT_FALSE(stepped_out);
  EXPECT_LT(c.ground(s->transform().position(), c.at("Firing/Pillar2")), 2.0f) << "it left from the pillar itself";
}

TEST(CoverSoldier, UnalarmedItAlternatesTheTwoLookArounds) {
  Cover c;
  // No start_shooting is sent, so the soldier stays in its wandering and looking routine.
  enemy_movement1* s = c.soldier({0, 0, 9});
  std::vector<std::string> looks;
  bool here = false, idle = false;
  c.run_until([&] {
    // The animator pointer is not set until the soldier has run a frame.
    if (!s->anim) return false;
    bool h = s->anim->get_bool("look_here_there"), i = s->anim->get_bool("idle_look");
    // Records a look when its flag goes from false to true, so one look lasting many frames is
    // listed once.
    if (h && !here) looks.push_back("look_here_there");
    if (i && !idle) looks.push_back("idle_look");
    here = h;
    idle = i;
    return looks.size() >= 3;
  });
  ASSERT_GE(looks.size(), 3u);
  EXPECT_EQ(looks[0], "look_here_there");
  EXPECT_EQ(looks[1], "idle_look");
  EXPECT_EQ(looks[2], "look_here_there");
  // Two soldiers never share a wander point.
  enemy_movement1* other = c.soldier({1, 0, 9});
  c.w.step(2);
  EXPECT_NE(other->recieve_pos_wand, s->recieve_pos_wand);
}

}  // namespace
