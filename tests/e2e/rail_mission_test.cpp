// The rail mission end to end: the real scopeline of this build plays the real content headless,
// driven by the player bot (--autoplay) or by a committed input script, each run with a fresh
// data folder and a seed; the state dump and the bot's lines are checked against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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

std::string script(const std::string& name) { return k_fixtures + "/scripts/" + name; }

// How many soldiers the level's waypoints list, read from the environment template itself.
int soldiers_in_level(int level) {
  json env = read_json(k_content + "/templates/env_level_" + std::to_string(level) + ".json");
  int n = 0;
  std::function<void(const json&)> walk = [&](const json& o) {
    for (auto& c : o.value("components", json::array()))
      if (c["type"] == "AMBWaypoint") n += int(c["fields"].value("enemies", json::array()).size());
    for (auto& ch : o.value("children", json::array())) walk(ch);
  };
  walk(env);
  return n;
}

int count_lines(const std::string& out, const std::string& kind) {
  std::regex line("^autoplay [0-9.]+ " + kind + " ");
  std::istringstream in(out);
  int n = 0;
  for (std::string l; std::getline(in, l);)
    if (std::regex_search(l, line)) ++n;
  return n;
}

struct BotResult {
  bool found = false;
  std::string outcome;
  int kills = 0, headshots = 0, fired = 0, accurate = 0;
};

BotResult bot_result(const std::string& out) {
  std::smatch m;
  std::regex re("autoplay [0-9.]+ result (won|lost|stuck) kills ([0-9]+) headshots ([0-9]+) fired ([0-9]+) accurate ([0-9]+)");
  BotResult r;
  if (!std::regex_search(out, m, re)) return r;
  r.found = true;
  r.outcome = m[1];
  r.kills = std::stoi(m[2]);
  r.headshots = std::stoi(m[3]);
  r.fired = std::stoi(m[4]);
  r.accurate = std::stoi(m[5]);
  return r;
}

// The end sequence of a mission: one verdict, and "game_is_ended" carrying it 2.5 s later.
void expect_one_ending(const json& dump, bool won) {
  auto verdicts = messages_named(dump, won ? "player_won" : "player_dead");
  auto wrong = messages_named(dump, won ? "player_dead" : "player_won");
  auto ended = messages_named(dump, "game_is_ended");
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_TRUE(wrong.empty());
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]["arg"], won);
  EXPECT_NEAR(ended[0]["time"].get<double>() - verdicts[0]["time"].get<double>(), 2.5, 0.05);
  EXPECT_EQ(dump["statics"]["GameManager"]["game_over"], true);
}

struct BotCase {
  int level;
  int seed;
  int arrows_left = -1;  // a fork level: the arrows still lying at the fork after the bot took one
  int fps = 0;           // 0: the default 60
  std::string size;      // empty: the default 1280x720
};

// The effects a mission leaves behind, by template root name.
int clones_named(const json& dump, const std::string& name) {
  int n = 0;
  for (auto& o : dump["objects"]) n += o["path"].get<std::string>() == name + "(Clone)" ? 1 : 0;
  return n;
}

class BotPlays : public ::testing::TestWithParam<BotCase> {};

TEST_P(BotPlays, WinsAndTheCountersAgreeWithWhatItDid) {
  const BotCase c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--headless", "--level", std::to_string(c.level), "--autoplay", "--seed",
                                std::to_string(c.seed), "--data-dir", dir / "data", "--dump", dir / "out.json"};
  if (c.fps) args.insert(args.end(), {"--fps", std::to_string(c.fps)});
  if (!c.size.empty()) args.insert(args.end(), {"--size", c.size});
  ProgramResult r = run_scopeline(args);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  BotResult bot = bot_result(r.out);
  ASSERT_TRUE(bot.found) << "the bot printed no result (the run did not end by itself?)\n" << r.out;
  EXPECT_EQ(bot.outcome, "won") << r.out;

  json dump = read_json(dir / "out.json");
  ASSERT_FALSE(dump.is_discarded());
  expect_one_ending(dump, true);
  const json& gm = dump["statics"]["GameManager"];
  EXPECT_EQ(gm["level_no"], c.level);
  EXPECT_EQ(gm["soldier_killed"], bot.kills);
  EXPECT_EQ(gm["headshot_count"], bot.headshots);
  EXPECT_EQ(gm["total_bullets_fired"], bot.fired);
  EXPECT_EQ(gm["total_accurate_bullets"], bot.accurate);
  // Every soldier of every waypoint fell, and each fall was seen by the bot once.
  EXPECT_EQ(bot.kills, soldiers_in_level(c.level));
  EXPECT_EQ(count_lines(r.out, "down"), bot.kills);
  EXPECT_EQ(count_lines(r.out, "headshot"), bot.headshots);
  EXPECT_GE(count_lines(r.out, "waypoint"), 2);
  // The result is on screen, and the first clear of the level is saved.
  const json* gui = first_component(dump, "InGameGUI");
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ((*gui)["Mode"], 2);
  EXPECT_EQ((*gui)["is_game_ended"], true);
  // Opened directly with one level open: the win opens the next one (one level a win).
  EXPECT_EQ(dump["settings"]["levels_unlocked"], 2);
  // Blood bursts and dust go once they have played.
  EXPECT_EQ(clones_named(dump, "BloodBurst"), 0);
  EXPECT_EQ(clones_named(dump, "BulletDust"), 0);
  // The scope's recoil animator is the one the shot wakes.
  bool recoil = false;
  for (auto& o : dump["objects"])
    if (o["path"] == "Player/GameCanvas/ScopeParent")
      for (auto& comp : o["components"])
        if (comp["type"] == "Animator") recoil = comp.value("enabled", false);
  EXPECT_TRUE(recoil) << "the shots never reached the scope's recoil animation";
  if (c.arrows_left >= 0) {
    int arrows = 0;
    for (auto& o : dump["objects"])
      for (auto& comp : o["components"])
        if (comp["type"] == "AMBWaypointArrow") ++arrows;
    EXPECT_EQ(arrows, c.arrows_left) << "the bot should have taken one arrow of the fork";
  }
}

std::vector<BotCase> every_level_and_seed() {
  std::vector<BotCase> out;
  for (int level = 1; level <= 5; ++level)
    for (int seed : {1, 7, 23}) out.push_back({level, seed, level == 3 ? 1 : -1});
  // Level 5, the hardest, at other frame rates and on a large screen.
  for (int fps : {30, 144, 240}) out.push_back({5, 1, -1, fps});
  out.push_back({5, 1, -1, 0, "2400x1080"});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, BotPlays, ::testing::ValuesIn(every_level_and_seed()),
                         [](const auto& info) {
                           std::string name = "Level" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
                           if (info.param.fps) name += "Fps" + std::to_string(info.param.fps);
                           if (!info.param.size.empty()) name += "Size" + info.param.size;
                           return name;
                         });

TEST(BotMisses, AMissingBotStillWinsAndTheCountersFollowEveryShot) {
  TempDir dir;
  // A seed whose draws give both kinds of off-head shot (the barrel takes some of the rounds).
  ProgramResult r = run_scopeline({"--headless", "--level", "4", "--autoplay", "--autoplay-miss", "0.4", "--seed", "5",
                                   "--data-dir", dir / "data", "--dump", dir / "out.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  BotResult bot = bot_result(r.out);
  ASSERT_TRUE(bot.found) << r.out;
  EXPECT_EQ(bot.outcome, "won") << r.out;
  EXPECT_GE(count_lines(r.out, "bodyshot"), 1) << r.out;
  EXPECT_GE(count_lines(r.out, "miss"), 1) << r.out;
  EXPECT_LT(bot.headshots, bot.kills) << "body shots kill without a head shot";
  json dump = read_json(dir / "out.json");
  ASSERT_FALSE(dump.is_discarded());
  const json& gm = dump["statics"]["GameManager"];
  EXPECT_EQ(gm["soldier_killed"], bot.kills);
  EXPECT_EQ(gm["headshot_count"], bot.headshots);
  EXPECT_EQ(gm["total_bullets_fired"], bot.fired);
  EXPECT_EQ(gm["total_accurate_bullets"], bot.accurate);
  EXPECT_EQ(bot.kills, soldiers_in_level(4));
}

TEST(BotMisses, TheShareIsCheckedOnTheCommandLine) {
  for (const char* bad : {"-0.1", "1.5", "half"}) {
    ProgramResult r = run_scopeline({"--headless", "--autoplay", "--autoplay-miss", bad});
    EXPECT_EQ(r.status, 2) << bad << r.out << r.err;
    EXPECT_NE(r.err.find("--autoplay-miss"), std::string::npos) << r.err;
  }
}

TEST(Repeatable, LevelFivePlayedTwiceGivesTheSameDump) {
  const std::vector<std::string> run{"--headless", "--level", "5", "--autoplay", "--seed", "9"};
  const std::string first = dump_of_run(run);
  ASSERT_FALSE(first.empty()) << "the run failed or wrote no dump";
  EXPECT_TRUE(first == dump_of_run(run)) << "two runs of one seed differ";
}

// Runs a committed script on a level and returns the dump.
json play_script(const std::string& name, int level, int seed, double seconds, ProgramResult& r) {
  TempDir dir;
  r = run_scopeline({"--headless", "--level", std::to_string(level), "--seed", std::to_string(seed), "--data-dir",
                     dir / "data", "--script", script(name), "--seconds", std::to_string(seconds), "--dump", dir / "out.json"});
  return read_json(dir / "out.json");
}

TEST(RailScripts, RecordedLevelOneIsWon) {
  ProgramResult r;
  json dump = play_script("e2e_level1_win.jsonl", 1, 11, 20, r);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(dump.is_discarded());
  expect_one_ending(dump, true);
  const json& gm = dump["statics"]["GameManager"];
  EXPECT_EQ(gm["soldier_killed"], soldiers_in_level(1));
  EXPECT_EQ(gm["total_bullets_fired"], gm["soldier_killed"]);  // one round per soldier, none wasted
}

TEST(RailScripts, LevelFiveIsLostToASoldierThatEscapes) {
  // One kill at the first waypoint sends a soldier running; nobody stops it.
  ProgramResult r;
  json dump = play_script("e2e_level5_one_shot.jsonl", 5, 5, 70, r);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(dump.is_discarded());
  expect_one_ending(dump, false);
  EXPECT_EQ(dump["statics"]["GameManager"]["soldier_killed"], 1);
  EXPECT_EQ(dump["statics"]["enemy_attacking_1"]["escaped"], true);

  // The soldier that ran stands at the escape point.
  std::vector<double> gate;
  for (auto& o : dump["objects"])
    if (o["path"] == "EnvLevel5(Clone)/EscapePoint") gate = o["position"].get<std::vector<double>>();
  ASSERT_EQ(gate.size(), 3u);
  int at_gate = 0;
  for (auto& o : dump["objects"])
    for (auto& c : o["components"])
      if (c["type"] == "enemy_attacking_1" && c["fields"]["iam_escaping"] == true) {
        auto p = o["position"].get<std::vector<double>>();
        if (std::hypot(p[0] - gate[0], p[2] - gate[2]) < 0.2) ++at_gate;
      }
  EXPECT_EQ(at_gate, 1);
}

TEST(RailScripts, ASoldierOfTheNextWaypointIsNotHurt) {
  // Level 2 starts on a waypoint without soldiers; the next waypoint's soldiers stand in view
  // while the player waits to set off. A round at one of them counts as accurate and hurts nobody.
  ProgramResult r;
  json dump = play_script("e2e_level2_next_waypoint_shot.jsonl", 2, 4, 3.5, r);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(dump.is_discarded());
  const json& gm = dump["statics"]["GameManager"];
  EXPECT_EQ(gm["total_bullets_fired"], 1);
  EXPECT_EQ(gm["total_accurate_bullets"], 1);
  EXPECT_EQ(gm["soldier_killed"], 0);
  EXPECT_EQ(gm["headshot_count"], 0);
  int soldiers = 0;
  for (auto& o : dump["objects"])
    for (auto& c : o["components"])
      if (c["type"] == "enemy_damage") {
        ++soldiers;
        EXPECT_EQ(c["fields"]["health_value"], 100) << o["path"];
        EXPECT_EQ(c["fields"]["my_waypoint"], "EnvLevel2(Clone)/Waypoints/WP2") << o["path"];
      }
  EXPECT_EQ(soldiers, 3);
  const json* gc = first_component(dump, "AMBGameController");
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ((*gc)["currentWaypoint"], "EnvLevel2(Clone)/Waypoints/WP1");
}

TEST(RailContent, TheGeneratorMakesTheCommittedContent) {
  TempDir dir;
  ProgramResult r = run_program("python3", {k_fixtures + "/../../tools/make_content.py", "--out", dir / "content"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path / "content")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string rel = std::filesystem::relative(entry.path(), dir.path / "content").string();
    EXPECT_TRUE(read_file(entry.path().string()) == read_file(k_content + "/" + rel)) << rel << " is not what tools/make_content.py makes";
  }
  EXPECT_GT(files, 20);
}

TEST(RailContent, EveryLevelPassesTheContentCheck) {
  ProgramResult r = run_scopeline({"--check"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
}  // namespace sl::test
