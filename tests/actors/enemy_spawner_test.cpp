/*
 * Checks how enemy_spawner turns a level number into waves of soldiers, vehicles that come with
 * them and timed releases. The level has to be set before the scene loads; after that each test
 * steps frames, removes soldiers to let the next wave in, and compares the spawner's counters with
 * tagged objects and with the log of sent messages. The spawner also reports the end of its waves
 * through the static GameManager flag.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "actors/GameManager.h"
#include "actors/actors_support.h"
#include "actors/enemy_spawner.h"
#include "engine/core/log.h"
#include "frontend/InGameGUI.h"
#include "support/test_world.h"

using actors_test::sent;

namespace {

// A plain substring search over the captured log lines, so a prefix or suffix around the text does
// not matter.
bool logged(const std::string& text) {
  for (const auto& line : sl::log::captured())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The spawner of the fixture: level 1 has 3 waves of 4 soldiers and 2 helicopters, level 2 one
// wave of 2 soldiers and 2 humvees; 3 soldier entry points, 2 humvee and 3 helicopter entries.
struct Waves {
  explicit Waves(int level, uint64_t seed = 1) : w(SCOPELINE_TEST_FIXTURES, seed) {
    // level_no is static and survives a load, so it is set first and the new scene starts on that
    // level.
    GameManager::level_no = level;
    w.load("actors_waves");
    spawner = w->find_component<enemy_spawner>();
  }
  int alive() { return int(w->find_all_with_tag("enemy_soldier").size()); }
  void kill_all() {
    // Destroys the objects outright, without damage, so the spawner sees fewer living soldiers but
    // no death is played.
    for (auto* s : w->find_all_with_tag("enemy_soldier")) w->destroy(*s);
  }
  // Steps until the spawner has placed `wave` waves (at most `frames` frames).
  void run_until_wave(int wave, int frames = 200) {
    // Running out of frames is not reported here, so callers check current_wave or the number of
    // soldiers afterwards.
    for (int i = 0; i < frames && spawner->current_wave < wave; ++i) w.step();
  }
  sl::test::TestWorld w;
  enemy_spawner* spawner = nullptr;
};

TEST(EnemySpawner, ThreeWavesReleaseOneHelicopterAfterEachOfTheFirstTwo) {
  Waves f(1);
  ASSERT_NE(f.spawner, nullptr);
  // Vehicles expected after waves 1, 2 and 3. Level 1 owes two helicopters, so the third wave
  // brings none.
  const int helis_after[] = {1, 2, 2};
  for (int wave = 1; wave <= 3; ++wave) {
    f.run_until_wave(wave);
    ASSERT_EQ(f.spawner->current_wave, wave);
    EXPECT_EQ(f.alive(), 4) << "wave " << wave;
    EXPECT_EQ(f.spawner->heli_generated, helis_after[wave - 1]) << "wave " << wave;
    EXPECT_EQ(int(f.w->find_all_with_tag("Enemy").size()), helis_after[wave - 1]);
    // True only with the third wave, and already when it is placed, not when its soldiers are
    // gone.
    EXPECT_EQ(GameManager::waves_completed, wave == 3);
    // min_enemies 0: the next wave waits for the last soldier of this one.
    f.w.step(30);
    EXPECT_EQ(f.spawner->current_wave, wave);
    f.kill_all();
    f.w.step();
  }
  EXPECT_EQ(sent(*f.w, "play_wave_sound").size(), 3u);
  // Each helicopter is told its entry, the entries taken in turn from a random first one.
  auto ids = sent(*f.w, "my_spawn_id");
  std::vector<int> heli_ids;
  // Soldiers and helicopters both receive my_spawn_id. The receiver's name tells them apart: rfind
  // with position 0 matches only at the start of the name.
  for (auto& m : ids)
    if (m.to.rfind("Vehicle", 0) == 0) heli_ids.push_back(m.arg().get<int>());
  ASSERT_EQ(heli_ids.size(), 2u);
  // The first entry is random, so only the step is fixed, wrapping over three entries: after 2
  // comes 0.
  EXPECT_EQ(heli_ids[1], (heli_ids[0] + 1) % 3);
}

TEST(EnemySpawner, TheLastWaveReleasesEveryVehicleStillOwedInTheSameFrame) {
  Waves f(2);
  f.run_until_wave(1);
  ASSERT_EQ(f.spawner->current_wave, 1);
  auto told = sent(*f.w, "set_spawn_id");
  ASSERT_EQ(told.size(), 2u) << "one humvee by the ordinary step, the other by the catch-up";
  // Level 2 has one wave but owes two humvees, so both must be told their entry in the frame of
  // that wave.
  EXPECT_EQ(told[0].frame, told[1].frame);
  EXPECT_EQ(f.spawner->humvee_generated, 2);
  EXPECT_TRUE(GameManager::waves_completed);
}

TEST(EnemySpawner, EntryPointsAreUsedInTurnFromTheFirstAndReused) {
  Waves f(1);
  f.w.step();
  // Set after one frame, the point at which SpawnerTables reads the table's value, so 5 replaces
  // the 4 of level 1.
  f.spawner->max_of_wave = 5;  // more soldiers than the three entry points
  f.run_until_wave(1);
  auto ids = sent(*f.w, "my_spawn_id");
  std::vector<int> got;
  for (auto& m : ids)
    if (m.to.rfind("Walker", 0) == 0) got.push_back(m.arg().get<int>());
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 1}));
  // Placed where the entry stands, one soldier a frame from the fifth frame on.
  auto soldiers = f.w->find_all_with_tag("enemy_soldier");
  ASSERT_EQ(soldiers.size(), 5u);
  // The fourth soldier wraps round to entry 0 and has to stand exactly there.
  EXPECT_EQ(soldiers[3]->transform().position(), sl::Vec3(-10, 0, 40));
  auto alarms = sent(*f.w, "start_shooting");
  ASSERT_EQ(alarms.size(), 5u);
  EXPECT_GE(alarms[0].frame, 5);
  // Five alarms in five consecutive frames span a difference of 4.
  EXPECT_EQ(alarms[4].frame - alarms[0].frame, 4);
}

TEST(EnemySpawner, ALargerMinimumLetsTheNextWaveJoinTheSurvivors) {
  Waves f(1);
  // The next wave may come once no more than two are alive. Of four soldiers, losing one leaves 3
  // and holds it back; losing another leaves 2 and lets in four more, which makes 6.
  f.spawner->min_enemies = 2;
  f.run_until_wave(1);
  auto soldiers = f.w->find_all_with_tag("enemy_soldier");
  f.w->destroy(*soldiers[0]);
  f.w.step(10);
  EXPECT_FALSE(f.spawner->can_gen_enemies) << "three alive: more than the minimum of 2";
  EXPECT_EQ(f.spawner->current_wave, 1);
  f.w->destroy(*soldiers[1]);
  f.run_until_wave(2);
  EXPECT_EQ(f.spawner->current_wave, 2);
  EXPECT_EQ(f.alive(), 6) << "the second wave overlaps the two survivors";
}

struct TableCase {
  const char* label;
  int level;
  int rockets;             // max_rockets after creation
  bool per_wave_in_table;  // soldiers per wave come from the table
  friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }
};

class SpawnerTables : public ::testing::TestWithParam<TableCase> {};

// Levels 1 and 2 take their soldiers per wave from the table, 4 and 2. Level 3 lies past its end,
// so a number from 10 to 14 is accepted and the warning must be logged, while the rocket count is
// still 3.
TEST_P(SpawnerTables, LevelsOutsideTheListsFallBack) {
  const TableCase& c = GetParam();
  Waves f(c.level);
  f.w.step();
  EXPECT_EQ(enemy_spawner::max_rockets, c.rockets);
  auto* hud = f.w->find_component<InGameGUI>();
  EXPECT_EQ(hud->total_level_rockets, c.rockets);
  if (c.per_wave_in_table) {
    EXPECT_EQ(f.spawner->max_of_wave, c.level == 1 ? 4 : 2);
  } else {
    EXPECT_GE(f.spawner->max_of_wave, 10);
    EXPECT_LE(f.spawner->max_of_wave, 14);
    EXPECT_TRUE(logged("maximum number of waves is not defined in aray"));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, SpawnerTables,
                         ::testing::Values(TableCase{"level_1_helis", 1, 2, true}, TableCase{"level_2_humvees", 2, 2, true},
                                           TableCase{"beyond_the_lists", 3, 3, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(EnemySpawner, TimedReleasesComeTwelveSecondsApartForHelicoptersTenForHumvees) {
  struct Row {
    int level;
    const char* call;
    float gap;
    const char* counter;
  };
  for (Row row : {Row{1, "invoke_heli", 12, "heli"}, Row{2, "invoke_humvees", 10, "humvee"}}) {
    Waves f(row.level);
    f.w.step();
    // Without waves no vehicle comes along with soldiers, so the counters show the timed releases
    // alone.
    f.spawner->max_waves = 0;  // no waves: only the timed releases bring vehicles
    f.w->send_message(f.spawner->object(), row.call);
    auto released = [&] { return std::string(row.counter) == "heli" ? f.spawner->heli_generated : f.spawner->humvee_generated; };
    // For the 12 s gap the checks fall at about 11.8 s (none), 12.2 s (one), 24.2 s (two) and 48.2
    // s (still two), which brackets the first release and shows that the series ends.
    actors_test::run_for(f.w, row.gap - 0.2f);
    EXPECT_EQ(released(), 0) << row.call;
    actors_test::run_for(f.w, 0.4f);
    EXPECT_EQ(released(), 1) << row.call;
    actors_test::run_for(f.w, row.gap);
    EXPECT_EQ(released(), 2) << row.call;
    actors_test::run_for(f.w, row.gap * 2);
    EXPECT_EQ(released(), 2) << row.call << ": one call per vehicle of the level";
  }
}

TEST(EnemySpawner, ALevelWithoutWavesIsFinishedOnItsFirstFrame) {
  Waves f(3);  // beyond number_of_waves
  f.w.step(2);
  // The spawner's own flag and the static one are separate variables, and both have to be set.
  EXPECT_TRUE(f.spawner->waves_completed);
  EXPECT_TRUE(GameManager::waves_completed);
  EXPECT_EQ(f.alive(), 0);
}

}  // namespace
