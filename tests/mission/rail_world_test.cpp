// The rail mission's world on a small fixture (tests/fixtures/cover, scene "cover_world"): a
// civilian the controller spawns at the next waypoint and the focus sends across the line of
// fire, a civilian and a barrel struck by the real shot, and a bird's attack on the rail rig.
#include "cover_rig.h"

#include "actors/Civilian.h"
#include "actors/bird_movement_1.h"
#include "actors/enemy_damage.h"

using namespace cover_test;

namespace {

// Runs frames until the condition holds; false when it never did within `limit` frames.
template <class F>
bool step_until(CoverRig& r, F done, int limit) {
  return sl::test::step_until(done, [&] { r.step(); }, limit);
}

Civilian* civilian_of(CoverRig& r) {
  auto& list = r.waypoint("W2")->civilians;
  return !list.empty() && list[0] ? list[0]->get_component<Civilian>() : nullptr;
}

bool listed(CoverRig& r, const Civilian& c) {
  for (const auto& e : r.waypoint("W2")->civilians)
    if (e.get() == &c.object()) return true;
  return false;
}

// Clears W1 and rides to W2; the civilian of W2 is spawned on the way, hidden.
void ride_to_w2(CoverRig& r) {
  r.start_mission();
  r.soldier("W1", 0)->damage_is(500);
  ASSERT_TRUE(r.step_until_at("W2"));
}

// Kills W2's soldiers one by one until a focus sends the civilian walking (each later focus
// sends it half the time); the last soldier is kept so the mission goes on.
bool sent_walking(CoverRig& r) {
  Civilian* c = civilian_of(r);
  for (int i = 0; i < 40 && c; ++i) {
    if (c->can_move) return true;
    r.step();
  }
  if (c && !c->can_move) {
    r.soldier("W2", 0)->damage_is(500);
    for (int i = 0; i < 40 && !c->can_move; ++i) r.step();
  }
  return c && c->can_move;
}

// The seed of a run in which a focus at W2 sends the civilian.
uint64_t seed_that_sends() {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    CoverRig r(seed, "cover_world");
    ride_to_w2(r);
    if (sent_walking(r)) return seed;
  }
  return 0;
}

}  // namespace

TEST(RailWorld, TheControllerSpawnsAHiddenCivilianThatTheFocusSendsToItsMarker) {
  const uint64_t seed = seed_that_sends();
  ASSERT_NE(seed, 0u) << "no focus sent the civilian in 20 runs";
  CoverRig r(seed, "cover_world");
  r.start_mission();
  r.soldier("W1", 0)->damage_is(500);
  r.step();
  Civilian* c = civilian_of(r);
  ASSERT_NE(c, nullptr) << "spawned from the template in place of the placeholder";
  EXPECT_NE(&c->object(), r.w->find_path("Env/W2/C1"));
  const sl::Vec3 marker = r.w->find_path("Env/W2/C1/M1")->transform().position();
  EXPECT_EQ(c->target, marker) << "its target is the placeholder's child marker";
  EXPECT_EQ(c->transform().position(), r.w->find_path("Env/W2/C1")->transform().position());
  r.step();
  EXPECT_FALSE(c->transform().find("Body")->object().active_self()) << "hidden until sent";

  ASSERT_TRUE(r.step_until_at("W2"));
  ASSERT_TRUE(sent_walking(r));
  EXPECT_TRUE(c->transform().find("Body")->object().active_self());
  ASSERT_TRUE(step_until(r, [&] { return c->is_backing; }, 500)) << "it reaches its marker";
  EXPECT_FALSE(listed(r, *c)) << "safe: off the waypoint's list";
}

TEST(RailWorld, TheRealShotKillsACivilianAndMarksTheHudAndABarrelsBlastReachesTheSoldiers) {
  for (bool civilian : {true, false}) {
    SCOPED_TRACE(civilian ? "a crossing civilian" : "the barrel beside the soldiers");
    const uint64_t seed = civilian ? seed_that_sends() : 1;
    ASSERT_NE(seed, 0u);
    CoverRig r(seed, "cover_world");
    ride_to_w2(r);
    Civilian* c = civilian_of(r);
    ASSERT_NE(c, nullptr);
    if (civilian) {
      ASSERT_TRUE(sent_walking(r));
      r.step(10);
    } else {
      r.step(40);
    }
    const std::vector<sl::Ref<sl::SceneObject>> soldiers = r.waypoint("W2")->enemies;
    const sl::Vec3 aim = civilian ? c->transform().find("Body")->position() : r.w->find("Barrel")->transform().position();
    r.ctrl()->scopeCamera->transform().look_at(aim);
    const int ammo = r.player()->current()->ammoCount;
    r.ctrl()->DoShoot();
    r.step(2);
    EXPECT_EQ(r.player()->current()->ammoCount, ammo - 1);
    if (civilian) {
      EXPECT_FALSE(c->can_move) << "it dies";
      EXPECT_EQ(c->object().tag(), "Untagged");
      EXPECT_FALSE(listed(r, *c)) << "off the waypoint's list";
      EXPECT_TRUE(r.w->find_path("Canvas/MissLife")->active_self()) << "the HUD's miss marker";
    } else {
      EXPECT_EQ(r.w->find("Barrel"), nullptr);
      for (const auto& s : soldiers) {
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->get_component<enemy_damage>()->is_dead) << s->name() << " within 15 units of the barrel";
      }
      EXPECT_FALSE(r.w->find_path("Canvas/MissLife")->active_self());
    }
  }
}

// On the rail rig the object tagged "Player" carries the player record: the bird's kill reaches
// it and ends the mission once.
TEST(RailWorld, ABirdAttackOnTheRailEndsInOnePlayerDead) {
  CoverRig r(1, "cover_world");
  r.start_mission();
  auto* bird = r.w->find("Bird")->get_component<bird_movement_1>();
  r.w->send_message(*r.w->find("Bird"), "start_shooting", {}, sl::Receiver::required);
  ASSERT_TRUE(step_until(r, [&] { return bird->player_killed; }, 1500));
  r.step(100);
  EXPECT_TRUE(r.player()->isDead);
  EXPECT_TRUE(r.ctrl()->isGameOver);
  EXPECT_EQ(r.messages("kill_the_player"), 1);
  EXPECT_EQ(r.messages("player_dead"), 1);
  EXPECT_FLOAT_EQ(r.w->time().time_scale, 1.0f);
}
