// The wave levels end to end: the real scopeline of this build plays levels 6 and 7 headless on
// the real content, each run with a fresh data folder and a seed. The bot wins with the rifle
// stack, its last kill plays the kill camera and time comes back to 1; a player who only taps
// start loses to the humvees' fire.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/dump_json.h"
#include "support/run_program.h"

namespace sl::test {
namespace {

using nlohmann::json;

const std::string k_fixtures = SCOPELINE_TEST_FIXTURES;
const std::string k_content = k_fixtures + "/../../content";

// Soldiers the level's spawner sends: waves times soldiers a wave, read from the environment.
int soldiers_in_level(int level) {
  json env = read_json(k_content + "/templates/env_level_" + std::to_string(level) + ".json");
  std::function<int(const json&)> walk = [&](const json& o) -> int {
    for (auto& c : o.value("components", json::array()))
      if (c["type"] == "enemy_spawner") {
        const json& f = c["fields"];
        return f["number_of_waves"][size_t(level)].get<int>() * f["max_number_of_waves"][size_t(level)].get<int>();
      }
    for (auto& ch : o.value("children", json::array()))
      if (int n = walk(ch)) return n;
    return 0;
  };
  return walk(env);
}

// The groups of every output line that matches `pattern` (group 0: the whole match).
std::vector<std::vector<std::string>> lines(const std::string& out, const std::string& pattern) {
  std::vector<std::vector<std::string>> found;
  std::regex re(pattern);
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, re)) continue;
    found.emplace_back(m.begin(), m.end());
  }
  return found;
}

struct WaveCase {
  int level;
  int seed;
  int fps = 0;  // 0: the default 60
};

class BotHoldsTheLine : public ::testing::TestWithParam<WaveCase> {};

TEST_P(BotHoldsTheLine, WinsEveryWaveAndTheLastKillPlaysTheKillCamera) {
  const WaveCase c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--headless", "--level", std::to_string(c.level), "--autoplay", "--seed", std::to_string(c.seed),
                                "--data-dir", dir / "data", "--dump", dir / "out.json"};
  if (c.fps) args.insert(args.end(), {"--fps", std::to_string(c.fps)});
  ProgramResult r = run_scopeline(args);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  auto result = lines(r.out, "autoplay [0-9.]+ result (won|lost|stuck) kills ([0-9]+)");
  ASSERT_EQ(result.size(), 1u) << r.out;
  EXPECT_EQ(result[0][1], "won") << r.out;
  EXPECT_EQ(std::stoi(result[0][2]), soldiers_in_level(c.level)) << r.out;

  json dump = read_json(dir / "out.json");
  ASSERT_FALSE(dump.is_discarded());
  const json& gm = dump["statics"]["GameManager"];
  EXPECT_EQ(gm["waves_completed"], true);
  EXPECT_EQ(gm["soldier_killed"], soldiers_in_level(c.level));
  auto ended = messages_named(dump, "game_is_ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]["arg"], true);
  EXPECT_TRUE(messages_named(dump, "player_dead").empty()) << "the player survived";

  // The kill camera: once, on the last soldier, in slow motion; afterwards time runs at 1.
  auto begins = lines(r.out, "autoplay [0-9.]+ killcam begin scale ([0-9.]+)");
  auto ends = lines(r.out, "autoplay [0-9.]+ killcam end scale ([0-9.]+)");
  ASSERT_EQ(begins.size(), 1u) << r.out;
  ASSERT_EQ(ends.size(), 1u) << r.out;
  EXPECT_LT(std::stod(begins[0][1]), 1.0) << "slow motion";
  EXPECT_DOUBLE_EQ(std::stod(ends[0][1]), 1.0);
  auto downs = lines(r.out, "autoplay ([0-9.]+) down ");
  auto begin_at = lines(r.out, "autoplay ([0-9.]+) killcam begin");
  auto end_at = lines(r.out, "autoplay ([0-9.]+) killcam end");
  ASSERT_FALSE(downs.empty());
  const double last_down = std::stod(downs.back()[1]);
  EXPECT_GE(last_down, std::stod(begin_at[0][1])) << "the last soldier falls inside the kill camera";
  EXPECT_LE(last_down, std::stod(end_at[0][1]));
  if (downs.size() > 1) {
    EXPECT_LT(std::stod(downs[downs.size() - 2][1]), std::stod(begin_at[0][1])) << "only the last one";
  }
  EXPECT_EQ(messages_named(dump, "set_final_target").size(), 1u);
  EXPECT_FLOAT_EQ(dump["time_scale"].get<float>(), 1.0f);
  const json* gui = first_component(dump, "InGameGUI");
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ((*gui)["Mode"], 2) << "the result is on screen";
}

INSTANTIATE_TEST_SUITE_P(Levels, BotHoldsTheLine,
                         ::testing::Values(WaveCase{6, 1}, WaveCase{6, 7}, WaveCase{6, 23}, WaveCase{7, 1}, WaveCase{7, 7}, WaveCase{7, 23},
                                           WaveCase{7, 7, 30}, WaveCase{7, 7, 144}),
                         [](const auto& info) {
                           std::string name = "Level" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
                           if (info.param.fps) name += "Fps" + std::to_string(info.param.fps);
                           return name;
                         });

TEST(WaveLevels, APauseDuringTheKillCameraStillEndsAtFullSpeed) {
  TempDir dir;
  ProgramResult r = run_scopeline({"--headless", "--level", "6", "--autoplay", "--script", k_fixtures + "/scripts/e2e_wave_pause_in_killcam.jsonl",
                                   "--seed", "1", "--data-dir", dir / "data", "--dump", dir / "out.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(lines(r.out, "autoplay [0-9.]+ result won").size(), 1u) << r.out;
  json dump = read_json(dir / "out.json");
  ASSERT_FALSE(dump.is_discarded());
  // The pause and the resume fell inside the kill camera: the music went to the pause and back.
  auto launch = messages_named(dump, "set_final_target");
  ASSERT_EQ(launch.size(), 1u);
  const double from = launch[0]["time"].get<double>();
  auto ends = lines(r.out, "autoplay ([0-9.]+) killcam end scale ([0-9.]+)");
  ASSERT_EQ(ends.size(), 1u) << r.out;
  std::vector<int> music;
  for (auto& m : messages_named(dump, "change_music"))
    if (m["time"].get<double>() >= from && m["time"].get<double>() <= std::stod(ends[0][1])) music.push_back(m["arg"].get<int>());
  EXPECT_EQ(music, (std::vector<int>{2, 1})) << "paused, then playing again";
  EXPECT_DOUBLE_EQ(std::stod(ends[0][2]), 1.0);
  EXPECT_FLOAT_EQ(dump["time_scale"].get<float>(), 1.0f);
}

TEST(WaveLevels, APlayerWhoOnlyTapsStartLosesToTheHumveesFire) {
  for (int level : {6, 7}) {
    TempDir dir;
    ProgramResult r = run_scopeline({"--headless", "--level", std::to_string(level), "--script", k_fixtures + "/scripts/e2e_wave_start_only.jsonl",
                                     "--seconds", "600", "--seed", "3", "--data-dir", dir / "data", "--dump", dir / "out.json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    json dump = read_json(dir / "out.json");
    ASSERT_FALSE(dump.is_discarded());
    // Only the vehicles' projectiles hurt the player.
    auto hurt = messages_named(dump, "make_damage");
    ASSERT_FALSE(hurt.empty()) << "level " << level;
    auto dead = messages_named(dump, "player_dead");
    ASSERT_EQ(dead.size(), 1u) << "level " << level;
    auto ended = messages_named(dump, "game_is_ended");
    ASSERT_EQ(ended.size(), 1u) << "level " << level;
    EXPECT_EQ(ended[0]["arg"], false);
    EXPECT_NEAR(ended[0]["time"].get<double>() - dead[0]["time"].get<double>(), 2.5, 0.05);
    EXPECT_EQ(messages_named(dump, "play_generic_mission_fail").size(), 1u);
    EXPECT_TRUE(messages_named(dump, "play_mission_accomplished").empty());
    const json& gm = dump["statics"]["GameManager"];
    EXPECT_EQ(gm["game_over"], true);
    EXPECT_EQ(gm["soldier_killed"], 0);
    EXPECT_TRUE(active_at(dump, "HUDCanvas/LevelFailPanel")) << "level " << level;
  }
}

// The crowd of soldiers, the spawner's draws and the humvees' spread all come from the one seed.
TEST(WaveLevels, LevelSevenPlayedTwiceGivesTheSameDump) {
  const std::vector<std::string> run{"--headless", "--level", "7", "--autoplay", "--seed", "9"};
  const std::string first = dump_of_run(run);
  ASSERT_FALSE(first.empty()) << "the run failed or wrote no dump";
  EXPECT_TRUE(first == dump_of_run(run)) << "two runs of one seed differ";
}

// Whatever rig the level names, exactly one answers to "Player"; rail levels keep the scene's.
TEST(WaveLevels, EachLevelIsPlayedWithTheRigItsEnvironmentNames) {
  for (int level : {1, 6}) {
    TempDir dir;
    ProgramResult r = run_scopeline({"--headless", "--level", std::to_string(level), "--frames", "30", "--seed", "1",
                                     "--data-dir", dir / "data", "--dump", dir / "out.json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    json dump = read_json(dir / "out.json");
    ASSERT_FALSE(dump.is_discarded());
    int players = 0;
    std::string rig;
    for (auto& o : dump["objects"])
      if (o.value("tag", "") == "Player" && o["path"].get<std::string>().find('/') == std::string::npos) {
        ++players;
        rig = o["path"];
      }
    EXPECT_EQ(players, 1) << "level " << level;
    // The HUD's own scope button belongs to the rail rig.
    EXPECT_EQ(active_at(dump, "HUDCanvas/IngamePanel/ButtonZoom"), level == 1) << "level " << level;
    if (level == 1) {
      EXPECT_EQ(rig, "Player") << "level " << level;
    } else {
      EXPECT_NE(rig, "Player") << "level " << level << ": the rifle rig replaces the scene's";
    }
  }
}

}  // namespace
}  // namespace sl::test
