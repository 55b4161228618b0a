/*
 * Follows a mission from its first end event to the single game_is_ended result. An end can come
 * from a HUD message or from the periodic wave test, which needs finished waves, no living
 * soldiers and the vehicle quota. The first event plays the cue and starts a delay of 2.5 s in
 * game time; a loss arriving within that delay still changes the result. The counters are static,
 * so the tests also check what a newly loaded mission resets.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "actors/GameManager.h"
#include "actors/actors_support.h"
#include "support/test_world.h"

using actors_test::run_for;
using actors_test::sent;

namespace {

struct EndCase {
  const char* label;
  // Played in order with about half a second between them, so a second event falls inside the
  // delay before the result.
  std::vector<std::string> events;  // "won", "dead" (messages to the HUD) or "waves" (all waves done)
  bool won;                         // what "game_is_ended" carries
  const char* cue;                  // the one cue played
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.label; }
};

class EndSequence : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndSequence, OneCueAndOneResultTwoAndAHalfSecondsAfterTheFirstEnd) {
  const EndCase& c = GetParam();
  sl::test::TestWorld w;
  w.load("actors_end");
  w.step(2);
  sl::SceneObject* hud = w->find_with_tag("ingamegui");
  ASSERT_NE(hud, nullptr);

  // Negative until game_over is first seen true; later events must not move this start time.
  double first_end = -1;
  for (const std::string& e : c.events) {
    if (e == "waves") {
      // Sets the flag directly, in place of a spawner that has placed its last wave.
      GameManager::waves_completed = true;
      w.step(8);  // the victory test looks every sixth frame
    } else {
      w->send_message(*hud, e == "won" ? "player_won" : "player_dead", {}, sl::Receiver::required);
      w.step(1);
    }
    if (first_end < 0 && GameManager::game_over) first_end = w->time().time;
    run_for(w, 0.5f);
  }
  // Longer than the delay, so the result is out by now and a second one, if sent, would be
  // counted.
  run_for(w, 3.0f);

  auto ended = sent(*w, "game_is_ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].arg(), c.won);
  EXPECT_NEAR(ended[0].time - first_end, 2.5, 0.1);
  EXPECT_TRUE(GameManager::game_over);

  auto won_cues = sent(*w, "play_mission_accomplished");
  auto lost_cues = sent(*w, "play_generic_mission_fail");
  ASSERT_EQ(won_cues.size() + lost_cues.size(), 1u);
  // One of the two lists is empty, as asserted above, so this takes the first entry of the other.
  EXPECT_EQ((won_cues.empty() ? lost_cues : won_cues)[0].name, c.cue);
}

// Cue and result can disagree. In lost_after_won_is_a_defeat the win has already played its cue,
// so no second cue follows, but the result turns to false. The reverse does not hold: a win after
// a loss changes neither.
INSTANTIATE_TEST_SUITE_P(
    Ends, EndSequence,
    ::testing::Values(EndCase{"won", {"won"}, true, "play_mission_accomplished"},
                      EndCase{"lost", {"dead"}, false, "play_generic_mission_fail"},
                      EndCase{"won_after_lost_stays_lost", {"dead", "won"}, false, "play_generic_mission_fail"},
                      EndCase{"lost_after_won_is_a_defeat", {"won", "dead"}, false, "play_mission_accomplished"},
                      EndCase{"wave_victory", {"waves"}, true, "play_mission_accomplished"},
                      EndCase{"waves_done_after_a_loss_stay_lost", {"dead", "waves"}, false, "play_generic_mission_fail"},
                      EndCase{"loss_after_wave_victory", {"waves", "dead"}, false, "play_mission_accomplished"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EndSequenceTiming, ResultWaitsInScaledTimeAndNothingEndsBeforeAnyMessage) {
  sl::test::TestWorld w;
  w.load("actors_end");
  run_for(w, 3.0f);
  EXPECT_FALSE(GameManager::game_over);
  EXPECT_TRUE(sent(*w, "game_is_ended").empty());

  w->send_message(*w->find_with_tag("ingamegui"), "player_won");
  w.step(1);
  w->clock().request(sl::ClockRequest::pause, 0);  // paused: the 2.5 s do not run
  // Twice the delay passes while paused. A timer on real time would have sent the result; here it
  // needs another 2.6 s after the release.
  run_for(w, 5.0f);
  EXPECT_TRUE(sent(*w, "game_is_ended").empty());
  w->clock().release(sl::ClockRequest::pause);
  run_for(w, 2.6f);
  EXPECT_EQ(sent(*w, "game_is_ended").size(), 1u);
}

TEST(WaveVictory, WaitsForEverySoldierAndTheVehicleQuota) {
  sl::test::TestWorld w;
  w.load("actors_end");
  w.step(2);
  auto* gm = w->find_with_tag("ingamegui")->get_component<GameManager>();
  // The quota for helicopters; until heli_destroyed reaches it, finished waves and an empty field
  // are not enough.
  gm->max_heli = 1;
  sl::SceneObject& soldier = w->create_object("Straggler");
  soldier.set_tag("enemy_soldier");
  GameManager::waves_completed = true;
  // The test runs every sixth frame, so 20 frames give it several chances to end the game too
  // early.
  w.step(20);
  EXPECT_FALSE(gm->game_end_called) << "a soldier is still standing";
  w->destroy(soldier);
  w.step(20);
  EXPECT_FALSE(gm->game_end_called) << "the helicopter is still flying";
  GameManager::heli_destroyed = 1;
  // Seven frames include at least one run of the six-frame test.
  w.step(7);
  EXPECT_TRUE(gm->game_end_called);
  EXPECT_TRUE(gm->is_game_status);
}

TEST(MissionCounters, ANewMissionStartsFromZeroButKeepsTheLevel) {
  sl::test::TestWorld w;
  // Leaves the statics as an earlier mission would. Loading the scene and running one frame must
  // clear all of them but the level.
  GameManager::level_no = 4;
  GameManager::soldier_killed = 7;
  GameManager::headshot_count = 3;
  GameManager::total_bullets_fired = 20;
  GameManager::waves_completed = true;
  w.load("actors_end");
  w.step(1);
  EXPECT_EQ(GameManager::level_no, 4);
  EXPECT_EQ(GameManager::soldier_killed, 0);
  EXPECT_EQ(GameManager::headshot_count, 0);
  EXPECT_EQ(GameManager::total_bullets_fired, 0);
  EXPECT_FALSE(GameManager::waves_completed);
}

struct LevelCase {
  int level;
  const int* expected;  // null: outside the table
};

// A level is used directly as the index, so a table of four entries serves levels 1 to 3. Level 4
// equals the size and is already outside, and the 99 at index 0 must not be handed out.
TEST(LevelTables, EntryZeroIsNeverReadAndShortTablesGiveNothing) {
  const std::vector<int> table{99, 10, 20, 30};
  const LevelCase cases[] = {{0, nullptr}, {-1, nullptr}, {1, &table[1]}, {3, &table[3]}, {4, nullptr}, {100, nullptr}};
  // Compares addresses, so the result has to point into the table itself and not at a copy with an
  // equal value.
  for (const auto& c : cases) EXPECT_EQ(GameManager::level_entry(table, c.level), c.expected) << "level " << c.level;
  EXPECT_EQ(GameManager::level_entry(std::vector<int>{}, 1), nullptr);
}

}  // namespace
