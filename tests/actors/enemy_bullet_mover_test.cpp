/*
 * Fires bullets and rockets at a player and judges them by the messages the world records. Range
 * loads the scene, and its fire() creates a projectile from a template and gives it a target;
 * stepping the world then flies it, and it removes itself at the end. Harm shows up in two ways: a
 * bullet's arrival sends ChangeHealth, while a touch on the way or a rocket's blast sends
 * make_damage.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "actors/actors_support.h"
#include "actors/enemy_bullet_mover.h"
#include "support/test_world.h"

using actors_test::sent;

namespace {

// The player of the fixture stands at the origin with a body capsule from y 0 to 2.
struct Range {
  explicit Range(uint64_t seed = 1) : w(SCOPELINE_TEST_FIXTURES, seed) {
    w.load("actors_guns");
    w.step();
  }
  // With aim false, set_target is not called and the target argument is ignored. The returned
  // pointer dies with the projectile, so tests that step past its removal hold an sl::Ref to the
  // object instead.
  enemy_bullet_mover* fire(const char* what, sl::Vec3 from, sl::Vec3 to, bool aim = true) {
    sl::SceneObject* o = w->instantiate(*w->load_template(what), from, sl::quat_identity());
    auto* m = o->get_component<enemy_bullet_mover>();
    if (aim) m->set_target(to);
    return m;
  }
  sl::test::TestWorld w;
};

TEST(EnemyBullet, ABulletThatArrivesTakesHealthFromThePlayer) {
  Range r;
  auto* b = r.fire("actors_bullet", {0, 2, 60}, {3, 3, 0});
  sl::Ref<sl::SceneObject> bullet = &b->object();
  // 250 units a second: 60 units take 15 frames of 1/60 s; never more than 250 x dt a frame.
  sl::Vec3 last = bullet->transform().position();
  int frames = 0;
  // The frame limit makes a bullet that never arrives fail the test instead of hanging it. The
  // path is about 60.1 units, or 14.4 frames at 4.17 units each, so arrival falls in the 15th.
  while (bullet && frames < 40) {
    r.w.step();
    ++frames;
    if (bullet) {
      EXPECT_LE(glm::length(bullet->transform().position() - last), 250.0f / 60.0f + 1e-3f);
      last = bullet->transform().position();
    }
  }
  EXPECT_FALSE(bullet) << "removed on arrival";
  EXPECT_NEAR(frames, 15, 1);
  auto health = sent(*r.w, "ChangeHealth");
  ASSERT_EQ(health.size(), 1u);
  EXPECT_EQ(health[0].arg().get<int>(), -2);
  EXPECT_EQ(health[0].to, "Player");
  EXPECT_TRUE(sent(*r.w, "make_damage").empty()) << "it passed beside the body";
}

struct TouchCase {
  const char* label;
  const char* projectile;
  // Damage of the touch alone; a rocket may also deal 7 at its target, which is why the test
  // counts only messages with this value.
  float damage;
  bool explodes;
  friend void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.label; }
};

class Touch : public ::testing::TestWithParam<TouchCase> {};

TEST_P(Touch, AProjectileFlyingThroughThePlayerHurtsOnceOnTheWay) {
  const TouchCase& c = GetParam();
  Range r;
  // Straight through the body capsule to a point behind the player: far faster than one frame.
  r.fire(c.projectile, {0, 1, 60}, {0, 1, -10});
  // Near the player the bullet's z goes from about 1.7 to -2.5 in one frame, so looking only at
  // where it stands after each frame could miss the body.
  r.w.step(30);
  auto hurt = sent(*r.w, "make_damage");
  ASSERT_GE(hurt.size(), 1u);
  EXPECT_EQ(hurt[0].to, "Player");
  EXPECT_FLOAT_EQ(hurt[0].arg().get<float>(), c.damage);
  int touches = 0;
  for (auto& m : hurt)
    if (m.arg().get<float>() == c.damage) ++touches;
  EXPECT_EQ(touches, 1);
  EXPECT_EQ(sent(*r.w, "Active").size(), c.explodes ? 1u : 0u);
  EXPECT_EQ(sent(*r.w, "show_explosion").size(), c.explodes ? 2u : 0u) << "a rocket explodes at the touch and at its target";
}

INSTANTIATE_TEST_SUITE_P(Projectiles, Touch,
                         ::testing::Values(TouchCase{"bullet", "actors_bullet", 2, false}, TouchCase{"rocket", "actors_rocket", 5, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(EnemyBullet, OneRocketInFourThatReachItsTargetDealsSeven) {
  Range r(11);
  const int n = 400;
  // The rockets fly from z 40 to z 30, well short of the player at the origin, so none touches the
  // body and each make_damage must be the blast of 7. One in four of 400 is 100, and the bounds
  // accept 61 to 139.
  for (int i = 0; i < n; ++i) r.fire("actors_rocket", {float(i % 20) - 10, 5, 40}, {float(i % 20) - 10, 4, 30});
  r.w.step(30);
  EXPECT_TRUE(r.w->find_components<enemy_bullet_mover>().empty());
  auto hurt = sent(*r.w, "make_damage");
  for (auto& m : hurt) EXPECT_FLOAT_EQ(m.arg().get<float>(), 7.0f);
  EXPECT_GT(int(hurt.size()), n / 4 - 40);
  EXPECT_LT(int(hurt.size()), n / 4 + 40);
  EXPECT_EQ(int(sent(*r.w, "show_explosion").size()), n);
}

TEST(EnemyBullet, AProjectileAimedAtTheOriginFliesThereAndOneNeverAimedIsRemoved) {
  Range r;
  r.w->find_with_tag("Player")->transform().set_position({5, 0, 0});  // out of the way
  sl::Ref<sl::SceneObject> to_origin = &r.fire("actors_bullet", {0, 0, 30}, {0, 0, 0})->object();
  sl::Ref<sl::SceneObject> unaimed = &r.fire("actors_bullet", {0, 5, 30}, {}, false)->object();
  r.w.step(20);
  EXPECT_FALSE(to_origin) << "the origin is a target like any other";
  // The player stands 5 units away, yet health is still taken: reaching the target is what counts,
  // not being near the player.
  EXPECT_EQ(sent(*r.w, "ChangeHealth").size(), 1u);
  ASSERT_TRUE(unaimed);
  EXPECT_EQ(unaimed->transform().position(), sl::Vec3(0, 5, 30)) << "no target: it does not move";
  actors_test::run_for(r.w, 10.0f);
  EXPECT_FALSE(unaimed) << "removed after its lifetime";
}

}  // namespace
