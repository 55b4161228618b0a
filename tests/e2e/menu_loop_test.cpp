// From the first start to the next level, end to end: the real scopeline of this build opens on
// the preloading scene with an empty data folder, a script answers the consent question, picks a
// language, goes through the main menu, level selection and weapon selection, the bot plays
// level 1, and the script takes "next" back through the menus into level 2. The dump and the
// settings store show what was earned and saved; a second run on the same folder remembers it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/dump_json.h"
#include "support/run_program.h"

namespace sl::test {
namespace {

using nlohmann::json;

const std::string k_level = "MenuCanvas/LevelSelection/Card/Scroll/Viewport/Content/Level";

std::string menu_script(int consent) {
  return "{\"t\": 0.5, \"click\": \"PreloadCanvas/ConsentDialog/Card/" + std::string(consent ? "Yes" : "No") + "\"}\n" +
         "{\"t\": 4.0, \"click\": \"MenuCanvas/LanguagePanel/Card/Lang1\"}\n"
         "{\"t\": 4.5, \"click\": \"MenuCanvas/MainPanel/Play\"}\n"
         "{\"t\": 5.0, \"click\": \"" + k_level + "1/Unlocked\"}\n"
         "{\"t\": 5.5, \"click\": \"MenuCanvas/Weapon_Selection/Card/Play\"}\n"
         "{\"after\": \"game_is_ended\", \"t\": 0.5, \"click\": \"HouseAd/Ad/Full/Card/Close\"}\n"
         "{\"after\": \"game_is_ended\", \"t\": 2.0, \"click\": \"HUDCanvas/LevelSuccessPanel/Card/Next\"}\n"
         "{\"after\": \"game_is_ended\", \"t\": 5.0, \"click\": \"" + k_level + "2/Unlocked\"}\n"
         "{\"after\": \"game_is_ended\", \"t\": 5.5, \"click\": \"MenuCanvas/Weapon_Selection/Card/Play\"}\n";
}

TEST(MenuLoop, FirstStartThroughTheMenusIntoLevelTwoAndASecondRunRemembers) {
  TempDir dir;
  write_file(dir / "loop.jsonl", menu_script(1));
  ProgramResult r = run_scopeline({"--headless", "--autoplay", "--seed", "3", "--data-dir", dir / "data", "--script", dir / "loop.jsonl",
                                   "--dump", dir / "loop.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("result won kills (\\d+) headshots (\\d+)"))) << r.out;
  const int kills = std::stoi(m[1]), heads = std::stoi(m[2]);
  json d = read_json(dir / "loop.json");
  ASSERT_FALSE(d.is_discarded());
  // "next" went back to level selection, and level 2 was chosen there and started.
  EXPECT_EQ(d["scene"], "1");
  EXPECT_EQ(d["statics"]["GameManager"]["level_no"], 2);
  const json s = d["settings"];
  EXPECT_EQ(s.value("levels_unlocked", json()), 2);
  EXPECT_EQ(s.value("UserConsent", json()), 1);
  EXPECT_EQ(s.value("CcpaConsent", json()), 1);
  EXPECT_EQ(s.value("language_selected", json()), 1);
  // 10 to start, the mission's coins (accuracy bonus 10..14 at 100 %, 3..5 a kill, 10 a head
  // shot) and 10 for the first clear.
  const int coins = s.value("total_coins", 0);
  EXPECT_GE(coins, 10 + 10 + 3 * kills + 10 * heads + 10);
  EXPECT_LE(coins, 10 + 14 + 5 * kills + 10 * heads + 10);
  EXPECT_EQ(s.value("air_strike_count", json()), 2);
  EXPECT_EQ(s.value("medic_pack_count", json()), 3);
  EXPECT_EQ(s.value("weapon_sel_1", json()), 1);
  EXPECT_EQ(s.value("weapons_unlocked_1", json()), 1);
  EXPECT_NE(s.value("weapons_unlocked_2", 0), 1);  // absent or 0: not owned

  // The same folder again: no consent question, no language question, the main menu at once,
  // and everything earned is still there.
  ProgramResult again = run_scopeline({"--headless", "--seconds", "5", "--seed", "3", "--data-dir", dir / "data", "--dump", dir / "again.json"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  json a = read_json(dir / "again.json");
  EXPECT_EQ(a["scene"], "main_menu");
  EXPECT_TRUE(active_at(a, "MenuCanvas/MainPanel"));
  EXPECT_FALSE(active_at(a, "MenuCanvas/LanguagePanel"));
  EXPECT_EQ(a["settings"].value("total_coins", json()), coins);
  EXPECT_EQ(a["settings"].value("levels_unlocked", json()), 2);
  EXPECT_EQ(a["settings"].value("UserConsent", json()), 1);
}

TEST(MenuLoop, DecliningPlaysTheSameGameAndRecordsNothing) {
  TempDir dir;
  write_file(dir / "no.jsonl", menu_script(0));
  ProgramResult r = run_scopeline({"--headless", "--autoplay", "--seed", "3", "--data-dir", dir / "data", "--script", dir / "no.jsonl",
                                   "--dump", dir / "no.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  json d = read_json(dir / "no.json");
  EXPECT_EQ(d["scene"], "1");
  EXPECT_EQ(d["statics"]["GameManager"]["level_no"], 2);
  EXPECT_EQ(d["settings"].value("UserConsent", json()), 2);
  EXPECT_EQ(d["settings"].value("CcpaConsent", json()), 2);
  EXPECT_EQ(d["settings"].value("levels_unlocked", json()), 2);
  // Analytics wait for a yes: not one event reached the file.
  EXPECT_FALSE(std::filesystem::exists(dir / "data/analytics.jsonl"));
}

TEST(MenuLoop, UnansweredTheQuestionStaysAndNothingIsAssumed) {
  TempDir dir;
  ProgramResult r = run_scopeline({"--headless", "--seconds", "8", "--seed", "3", "--data-dir", dir / "data", "--dump", dir / "wait.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  json d = read_json(dir / "wait.json");
  EXPECT_EQ(d["scene"], "preloading");
  EXPECT_TRUE(active_at(d, "PreloadCanvas/ConsentDialog"));
  EXPECT_FALSE(d["settings"].contains("UserConsent"));
  EXPECT_FALSE(d["settings"].contains("CcpaConsent"));
  // The first-run defaults are written all the same.
  EXPECT_EQ(d["settings"].value("total_coins", json()), 10);
}

TEST(MenuLoop, HomeFromThePauseReachesTheMainMenuWithNothingRunningBehind) {
  TempDir dir;
  write_file(dir / "home.jsonl",
             "{\"t\": 1.0, \"click\": \"HUDCanvas/StartPanel/ButtonStart\"}\n"
             "{\"t\": 2.0, \"click\": \"HUDCanvas/IngamePanel/ButtonPause\"}\n"
             "{\"t\": 2.5, \"click\": \"HUDCanvas/PausePanel/ButtonHome\"}\n");
  ProgramResult r = run_scopeline({"--headless", "--level", "5", "--seed", "3", "--data-dir", dir / "data", "--script", dir / "home.jsonl",
                                   "--seconds", "6", "--dump", dir / "home.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  json d = read_json(dir / "home.json");
  EXPECT_EQ(d["scene"], "main_menu");
  EXPECT_EQ(d["time_scale"], 1);
  // Nothing of the mission came along, and it was never lost behind the menu.
  for (auto& o : d["objects"]) EXPECT_FALSE(o["path"].get<std::string>().starts_with("HUD")) << o["path"];
  for (auto& msg : d["messages"]) EXPECT_NE(msg["name"], "player_dead");
}

TEST(MenuLoop, PlainStartOpensThePreloadingSceneAndLevelStillOpensALevel) {
  TempDir dir;
  ProgramResult plain = run_scopeline({"--headless", "--frames", "2", "--data-dir", dir / "data", "--dump", dir / "plain.json"});
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_EQ(read_json(dir / "plain.json")["scene"], "preloading");
  ProgramResult level = run_scopeline({"--headless", "--level", "3", "--frames", "2", "--data-dir", dir / "data2", "--dump", dir / "level.json"});
  ASSERT_EQ(level.status, 0) << level.out << level.err;
  json l = read_json(dir / "level.json");
  EXPECT_EQ(l["scene"], "1");
  EXPECT_EQ(l["statics"]["GameManager"]["level_no"], 3);
}

}  // namespace
}  // namespace sl::test
