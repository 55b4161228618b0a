/*
 * Measures what a mounted enemy gun fires: how often, at which points, in what order of bullets
 * and rockets, and under which conditions it holds back. The Gun fixture steps the world one frame
 * at a time and, after each, records the projectiles it has not seen before, so the tests judge a
 * list of shots and not the gun's inner state. Firing starts by a direct call, by message or by
 * the player's distance, and depends on the HUD being present and in its playing mode.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include "actors/actors_support.h"
#include "actors/enemy_bullet_mover.h"
#include "actors/enemy_weapon_controller.h"
#include "frontend/InGameGUI.h"
#include "support/test_world.h"

using actors_test::sent;

namespace {

// A gun on a humvee 60 units in front of the player; the fixture's gun fires bullets only.
struct Gun {
  explicit Gun(uint64_t seed = 1) : w(SCOPELINE_TEST_FIXTURES, seed) {
    w.load("actors_guns");
    gun = w->find_component<enemy_weapon_controller>();
  }
  // What the gun cloned: each new projectile once, with the frame it was first seen in.
  void watch() {
    for (auto* m : w->find_components<enemy_bullet_mover>()) {
      // Generation and index together name one object. An index can be used again after a
      // projectile is gone, so the index alone would hide later shots.
      auto key = (uint64_t(m->handle().generation) << 32) | m->handle().index;
      if (seen.insert(key).second) shots.push_back({w->time().frame_count, w->time().time, m->is_rocket, m->target});
    }
  }
  // Looks after every single step, so a shot carries the frame in which it appeared and
  // short-lived projectiles are less easily missed.
  void run(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
      w.step(1, dt);
      watch();
    }
  }
  struct Shot {
    int64_t frame;
    double time;
    bool rocket;
    sl::Vec3 target;
  };
  sl::test::TestWorld w;
  enemy_weapon_controller* gun = nullptr;
  std::set<uint64_t> seen;
  std::vector<Shot> shots;
};

struct RateCase {
  const char* label;
  float fps;
  // At 25 shots a second the interval is 40 ms. At 60 frames a second that rounds up to three
  // frames, or 50 ms, hence about 20; at 10 frames a second one shot per frame caps the rate at
  // 10.
  int min_per_second, max_per_second;
  friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.label; }
};

class BulletRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(BulletRate, AboutTwentyFiveASecondButNeverTwoInOneFrame) {
  const RateCase& c = GetParam();
  Gun g;
  g.gun->start_firing();
  // Twice the frame rate in frames of 1/fps seconds makes two seconds at any rate, so half the
  // shots is the rate per second.
  g.run(int(c.fps * 2), 1.0f / c.fps);  // two seconds
  const int per_second = int(g.shots.size()) / 2;
  EXPECT_GE(per_second, c.min_per_second);
  EXPECT_LE(per_second, c.max_per_second);
  std::set<int64_t> frames;
  for (auto& s : g.shots) EXPECT_TRUE(frames.insert(s.frame).second) << "two bullets in frame " << s.frame;
}

INSTANTIATE_TEST_SUITE_P(Rates, BulletRate,
                         ::testing::Values(RateCase{"fast_frames", 1000, 24, 25}, RateCase{"sixty", 60, 19, 21},
                                           RateCase{"slow_frames", 10, 10, 10}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(EnemyWeapon, AimsOnAFourByFourGridAboveAndRightOfWhereThePlayerFirstStood) {
  Gun g;
  g.w.step();  // the gun's first frame takes the player's spot
  // The player moves away after its first spot was taken. Targets must still lie around the old
  // spot, with z at 0 and not 5.
  g.w->find_with_tag("Player")->transform().set_position({20, 0, 5});
  g.gun->start_firing();
  g.run(600);
  ASSERT_GT(g.shots.size(), 100u);
  std::set<std::pair<int, int>> cells;
  for (auto& s : g.shots) {
    EXPECT_EQ(s.target.z, 0.0f);
    const float x = s.target.x, y = s.target.y;
    // Converting to int and back leaves a whole number unchanged, so any fractional offset fails
    // here.
    EXPECT_TRUE(x == float(int(x)) && x >= 0 && x <= 3) << x;
    EXPECT_TRUE(y == float(int(y)) && y >= 0 && y <= 3) << y;
    cells.insert({int(x), int(y)});
  }
  // Four columns by four rows: every cell has to turn up at least once among the shots.
  EXPECT_EQ(cells.size(), 16u);
}

TEST(EnemyWeapon, BulletAndRocketGunFiresBurstsOfFiftyAndRocketsThreeSecondsApart) {
  // Several seeds: the coin picks the order, the shape stays.
  for (uint64_t seed : {1u, 2u, 3u, 7u}) {
    Gun g(seed);
    g.gun->has_rocket = true;
    g.w.step();
    // Read after the first frame, when the random choice of the opening weapon has been made.
    const bool starts_with_rockets = g.gun->fire_rocket_on;
    g.gun->start_firing();
    g.run(60 * 40);
    ASSERT_FALSE(g.shots.empty());
    EXPECT_EQ(g.shots.front().rocket, starts_with_rockets) << "seed " << seed;
    // Counts the bullets since the last rocket.
    int run = 0, rockets = 0;
    double last_rocket = -1;
    for (size_t i = 0; i < g.shots.size(); ++i) {
      const auto& s = g.shots[i];
      if (s.rocket) {
        // A rocket may follow whole bursts only. Directly after another rocket the count is 0,
        // which passes as well; bullets after the last rocket are not judged, since the run may
        // end in the middle of a burst.
        EXPECT_EQ(run % 50, 0) << "a burst was cut short, seed " << seed;
        run = 0;
        ++rockets;
        // Right after another rocket the next is due three seconds later.
        if (i > 0 && g.shots[i - 1].rocket) {
          EXPECT_GE(s.time - last_rocket, 3.0) << "seed " << seed;
        }
        last_rocket = s.time;
      } else {
        ++run;
      }
    }
    EXPECT_GT(rockets, 0) << "seed " << seed;
  }
  // The first bullet of a bullet-and-rocket gun calls for the heavy-fire voice, once.
  Gun g(1);
  g.gun->has_rocket = true;
  g.gun->start_firing();
  g.run(60 * 20);
  // Twenty seconds hold many bullets, so a cue sent for each of them would show up here.
  EXPECT_EQ(sent(*g.w, "play_under_heavy_fire").size(), 1u);
}

TEST(EnemyWeapon, HoldsFireOutsideThePlayingModeAndUntilTold) {
  Gun g;
  g.run(120);
  EXPECT_TRUE(g.shots.empty()) << "min_distance 0: it waits for \"start_firing\"";
  g.w->find_component<InGameGUI>()->Mode = 1;  // paused
  // The order arrives while the game is paused. It must not fire then, but must be remembered,
  // because no second order is sent after Mode returns to 0.
  g.w->send_message(*g.w->find_path("Humvee/Gun"), "start_firing");
  g.run(60);
  EXPECT_TRUE(g.shots.empty());
  g.w->find_component<InGameGUI>()->Mode = 0;
  g.run(60);
  EXPECT_FALSE(g.shots.empty());
}

TEST(EnemyWeapon, APlayerWithinTheMinimumDistanceDrawsFire) {
  Gun g;
  g.gun->min_distance = 50;
  // With the gun 60 units away, a minimum distance of 50 keeps it quiet and 70 makes it open fire
  // without being told.
  g.run(60);
  EXPECT_TRUE(g.shots.empty()) << "the vehicle is 60 units away";
  g.gun->min_distance = 70;
  g.run(6);
  EXPECT_TRUE(g.gun->can_fire);
}

TEST(EnemyWeapon, AHelicopterGunCuesEveryBullet) {
  Gun g;
  g.gun->is_heli = true;
  g.gun->start_firing();
  g.run(60);
  // One cue for each recorded shot; the check below keeps 0 == 0 from passing.
  EXPECT_EQ(sent(*g.w, "play_fire_sound").size(), g.shots.size());
  EXPECT_FALSE(g.shots.empty());
}

TEST(EnemyWeapon, WithoutTheHudNothingIsFired) {
  Gun g;
  g.w->destroy(*g.w->find_with_tag("ingamegui"));
  g.w.step();
  // Clears the gun's own reference too, so it has neither the object nor a leftover pointer to ask
  // for the mode.
  g.gun->gui_script = nullptr;
  g.gun->start_firing();
  g.run(60);
  EXPECT_TRUE(g.shots.empty());
}

}  // namespace
