// The rail levels' world end to end: civilians, barrels, cover and the rocket launchers that make
// standing still a loss, played by the real scopeline of this build on the real content, headless,
// each run with a fresh data folder and a seed. The scripted cases replay the bot's own recorded
// input cut at the moment under test, so they follow the content as it changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

// What a level's environment template holds, read from the template itself.
struct LevelContent {
  int soldiers = 0, barrels = 0, attackers = 0, civilians = 0;
};

LevelContent content_of(int level) {
  LevelContent c;
  json env = read_json(k_content + "/templates/env_level_" + std::to_string(level) + ".json");
  std::function<void(const json&)> walk = [&](const json& o) {
    for (auto& comp : o.value("components", json::array())) {
      const std::string type = comp["type"];
      const json fields = comp.value("fields", json::object());
      if (type == "AMBWaypoint") {
        c.soldiers += int(fields.value("enemies", json::array()).size());
        c.civilians += int(fields.value("civilians", json::array()).size());
      }
      if (type == "on_barrel_explode") ++c.barrels;
      if (type == "AMBEnemy") ++c.attackers;
    }
    for (auto& ch : o.value("children", json::array())) walk(ch);
  };
  walk(env);
  return c;
}

// The bot's lines of one kind ("barrel", "cover in", "down"): their scaled times and the rest.
struct Line {
  double t;
  std::string what;
};

std::vector<Line> lines(const std::string& out, const std::string& kind) {
  std::vector<Line> found;
  std::regex re("^autoplay ([0-9.]+) " + kind + "(?: (.*))?$");
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (std::regex_match(l, m, re)) found.push_back({std::stod(m[1]), m[2]});
  }
  return found;
}

std::string outcome(const std::string& out) {
  std::smatch m;
  std::regex re("autoplay [0-9.]+ result (won|lost|stuck) ");
  return std::regex_search(out, m, re) ? std::string(m[1]) : "none";
}

std::vector<json> read_lines(const std::string& path) {
  std::vector<json> out;
  std::istringstream in(read_file(path));
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(json::parse(l));
  return out;
}

// A bot run whose input is recorded: the output, the end dump and the input as a script.
struct Recorded {
  ProgramResult r;
  json dump;
  std::vector<json> input;
  // Unscaled time of the start tap's lift: scaled time runs from there (the start freezes it).
  double start = 0;
};

Recorded bot_run(int level, int seed, const std::vector<std::string>& extra = {}) {
  TempDir dir;
  std::vector<std::string> args{"--headless", "--level", std::to_string(level), "--autoplay", "--seed", std::to_string(seed),
                                "--data-dir", dir / "data", "--dump", dir / "out.json", "--record", dir / "input.jsonl"};
  args.insert(args.end(), extra.begin(), extra.end());
  Recorded run;
  run.r = run_scopeline(args);
  run.dump = read_json(dir / "out.json");
  run.input = read_lines(dir / "input.jsonl");
  for (auto& e : run.input)
    if (e.value("touch", "") == "up" || e.contains("click")) {
      run.start = e["t"].get<double>();
      break;
    }
  return run;
}

// Replays `input` up to unscaled time `input_until` (`until` when negative), runs on to `until`,
// and dumps.
json replay(int level, int seed, const std::vector<json>& input, double until, double input_until = -1) {
  TempDir dir;
  std::ostringstream script;
  if (input_until < 0) input_until = until;
  for (auto& e : input)
    if (e["t"].get<double>() < input_until) script << e.dump() << "\n";
  write_file(dir / "cut.jsonl", script.str());
  ProgramResult r = run_scopeline({"--headless", "--level", std::to_string(level), "--seed", std::to_string(seed), "--data-dir",
                                   dir / "data", "--script", dir / "cut.jsonl", "--seconds", std::to_string(until), "--dump",
                                   dir / "out.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  return read_json(dir / "out.json");
}

std::vector<double> vec(const json& v) { return v.get<std::vector<double>>(); }

double ground_distance(const std::vector<double>& a, const std::vector<double>& b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

bool enabled(const json& dump, const std::string& path, const std::string& type) {
  if (const json* o = object_at(dump, path))
    for (auto& c : (*o)["components"])
      if (c["type"] == type) return c.value("enabled", false);
  return false;
}

std::string env(int level) { return "EnvLevel" + std::to_string(level) + "(Clone)"; }

struct BotCase {
  int level;
  int seed;
};

class BotOnTheRail : public ::testing::TestWithParam<BotCase> {};

TEST_P(BotOnTheRail, WinsWithoutHittingACivilianUsingBarrelsAndCover) {
  const BotCase c = GetParam();
  const LevelContent content = content_of(c.level);
  Recorded run = bot_run(c.level, c.seed);
  ASSERT_EQ(run.r.status, 0) << run.r.out << run.r.err;
  ASSERT_EQ(outcome(run.r.out), "won") << run.r.out;
  ASSERT_FALSE(run.dump.is_discarded());
  EXPECT_EQ(int(lines(run.r.out, "down").size()), content.soldiers) << run.r.out;
  EXPECT_EQ(run.dump["statics"]["GameManager"]["soldier_killed"], content.soldiers);
  // No civilian was shot: the HUD never showed its marker.
  EXPECT_FALSE(active_at(run.dump, "HUDCanvas/IngamePanel/MissLife")) << run.r.out;
  if (content.barrels > 0) {
    EXPECT_GE(lines(run.r.out, "barrel").size(), 1u) << run.r.out;
  }
  // The launchers would have killed a player who stood in the open (StandingStill below).
  const json* player = component(run.dump, "Player", "AMBPlayer");
  ASSERT_NE(player, nullptr);
  EXPECT_GT((*player)["health"].get<int>(), 0) << run.r.out;
}

std::vector<BotCase> rail_levels_and_seeds() {
  std::vector<BotCase> out;
  for (int level : {1, 2, 3, 4, 5, 8, 9, 10})
    for (int seed : {2, 17}) out.push_back({level, seed});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, BotOnTheRail, ::testing::ValuesIn(rail_levels_and_seeds()), [](const auto& info) {
  return "Level" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
});

class StandingStill : public ::testing::TestWithParam<int> {};

TEST_P(StandingStill, APlayerWhoOnlyTapsStartLoses) {
  const int level = GetParam();
  ASSERT_GT(content_of(level).attackers, 0);
  TempDir dir;
  // Level 5's first launcher fires seldom (its soldiers' escape comes first): its third rocket
  // lands at about 95 s.
  const std::string seconds = level == 5 ? "110" : "60";
  ProgramResult r = run_scopeline({"--headless", "--level", std::to_string(level), "--seed", "3", "--fps", "30", "--data-dir",
                                   dir / "data", "--script", k_fixtures + "/scripts/e2e_wave_start_only.jsonl", "--seconds", seconds,
                                   "--dump", dir / "out.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  json dump = read_json(dir / "out.json");
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(message_times(dump, "player_dead").size(), 1u);
  EXPECT_TRUE(message_times(dump, "player_won").empty());
  const json* player = component(dump, "Player", "AMBPlayer");
  ASSERT_NE(player, nullptr);
  EXPECT_LE((*player)["health"].get<int>(), 0);
  EXPECT_EQ((*player)["isDead"], true);
  auto ended = message_times(dump, "game_is_ended");
  ASSERT_EQ(ended.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Levels, StandingStill, ::testing::Values(2, 3, 4, 5, 8, 9, 10),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(RailWorldScripts, ABarrelKillsTheSoldiersNearItAndWoundsThoseFurther) {
  Recorded run = bot_run(3, 2);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  auto shots = lines(run.r.out, "barrel");
  ASSERT_FALSE(shots.empty()) << run.r.out;
  const std::string barrel = shots[0].what;
  // Where the barrel stood, from the template (it is gone once it blew up).
  json before = replay(3, 2, run.input, run.start + shots[0].t - 0.05);
  const json* b = object_at(before, barrel);
  ASSERT_NE(b, nullptr) << barrel;
  const std::vector<double> at = vec((*b)["position"]);
  json after = replay(3, 2, run.input, run.start + shots[0].t + 0.5);
  EXPECT_EQ(object_at(after, barrel), nullptr) << "the barrel should be gone";
  int killed = 0, wounded = 0;
  for (auto& o : before["objects"]) {
    bool soldier = false;
    for (auto& comp : o["components"]) soldier = soldier || comp["type"] == "enemy_damage";
    if (!soldier || !component(before, o["path"], "enemy_damage")) continue;
    if ((*component(before, o["path"], "enemy_damage"))["is_dead"] == true) continue;
    const json* now = component(after, o["path"], "enemy_damage");
    ASSERT_NE(now, nullptr) << o["path"];
    const double d = ground_distance(vec(o["position"]), at);
    const double was = (*component(before, o["path"], "enemy_damage"))["health_value"].get<double>();
    if (d < 14.5) {
      EXPECT_EQ((*now)["is_dead"], true) << o["path"] << " at " << d;
      ++killed;
    } else if (d > 15.5 && d < 24.5) {
      EXPECT_DOUBLE_EQ((*now)["health_value"].get<double>(), was - 50) << o["path"] << " at " << d;
      ++wounded;
    } else if (d > 25.5) {
      EXPECT_DOUBLE_EQ((*now)["health_value"].get<double>(), was) << o["path"] << " at " << d;
    }
  }
  EXPECT_GE(killed, 2) << "the bot shoots a barrel only beside two soldiers or more";
}

TEST(RailWorldScripts, TheTargeterMarksTheNextSoldierHalfASecondAfterAKill) {
  Recorded run = bot_run(1, 2);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  auto downs = lines(run.r.out, "down");
  ASSERT_FALSE(downs.empty());
  const double kill = run.start + downs[0].t;
  // Shortly after the kill the marker is hidden; half a second on it marks the next soldier listed.
  // No input after the kill: the next soldier stays alive to be marked.
  json soon = replay(1, 2, run.input, kill + 0.3, kill + 0.02);
  json later = replay(1, 2, run.input, kill + 0.75, kill + 0.02);
  EXPECT_FALSE(active_at(soon, "Player/GameCanvas/Targeter"));
  EXPECT_TRUE(active_at(later, "Player/GameCanvas/Targeter"));
  const json* gc = component(later, env(1), "AMBGameController");
  ASSERT_NE(gc, nullptr);
  const std::string wp = (*gc)["currentWaypoint"];
  const json* w = component(later, wp, "AMBWaypoint");
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE((*w)["enemies"].empty());
  EXPECT_EQ((*gc)["objToFocus"], (*w)["enemies"][0].get<std::string>() + "/Hips/Spine/Chest");
}

TEST(RailWorldScripts, HidingMovesThePlayerToTheCoverAndBack) {
  Recorded run = bot_run(10, 2);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  auto in = lines(run.r.out, "cover in");
  auto out = lines(run.r.out, "cover out");
  ASSERT_FALSE(in.empty()) << run.r.out;
  ASSERT_FALSE(out.empty()) << run.r.out;
  json hidden = replay(10, 2, run.input, run.start + in[0].t + 0.7);
  const json* gc = component(hidden, env(10), "AMBGameController");
  ASSERT_NE(gc, nullptr);
  const std::string wp = (*gc)["currentWaypoint"];
  const std::string cover = (*component(hidden, wp, "AMBWaypoint"))["hidingObject"];
  ASSERT_FALSE(cover.empty());
  const json* player = object_at(hidden, "Player");
  ASSERT_NE(player, nullptr);
  EXPECT_LT(ground_distance(vec((*player)["position"]), vec((*object_at(hidden, cover))["position"])), 0.01);
  EXPECT_NEAR(vec((*player)["position"])[1], vec((*object_at(hidden, cover))["position"])[1], 0.01);
  EXPECT_EQ((*component(hidden, "Player", "AMBPlayer"))["hidingObject"], cover);

  json back = replay(10, 2, run.input, run.start + out[0].t + 0.7);
  const json* p = object_at(back, "Player");
  EXPECT_LT(ground_distance(vec((*p)["position"]), vec((*object_at(back, wp))["position"])), 0.01);
  EXPECT_TRUE((*component(back, "Player", "AMBPlayer"))["hidingObject"].is_null());
  EXPECT_TRUE(active_at(back, "Player/GameCanvas/ButtonHide")) << "the cover is still there to go back to";
}

TEST(RailWorldScripts, TheNightLevelGlowsWhileZoomedAndNotAfter) {
  const int level = 9;
  Recorded run = bot_run(level, 2);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  // The bot's zoom presses: the first zooms in, the second back out.
  std::vector<double> zooms;
  for (auto& e : run.input)
    if (e.value("key", "") == "Z" && e.value("state", "") == "down") zooms.push_back(e["t"]);
  ASSERT_GE(zooms.size(), 2u);
  auto glowing = [](const json& dump) {
    int n = 0;
    for (auto& o : dump["objects"])
      for (auto& c : o["components"])
        if (c["type"] == "SkinnedMeshRenderer" && c["fields"].value("material", "") == "heat_body") ++n;
    return n;
  };
  json zoomed = replay(level, 2, run.input, zooms[0] + 0.3);
  EXPECT_EQ(glowing(zoomed), 1) << "the first soldier of the first combat waypoint glows";
  EXPECT_TRUE(enabled(zoomed, "Player/ScopeCamera", "ThermalVision")) << "the scope sees heat";
  json back = replay(level, 2, run.input, zooms[1] + 0.3);
  EXPECT_EQ(glowing(back), 0);
}

}  // namespace
}  // namespace sl::test
