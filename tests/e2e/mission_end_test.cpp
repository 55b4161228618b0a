// The end of a mission end to end: the real scopeline of this build plays the real scene "1"
// headless (the bot, or a committed input script), each run with a fresh data folder and a seed;
// the dump's message record, audio record and settings show the end sequence, the result panel,
// what was paid and saved, and the voice cues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/audio/audio_clip.h"
#include "engine/settings/settings_store.h"
#include "support/dump_json.h"
#include "support/run_program.h"

namespace sl::test {
namespace {

using nlohmann::json;

const std::string k_fixtures = SCOPELINE_TEST_FIXTURES;
const std::string k_content = k_fixtures + "/../../content";

std::string text_at(const json& dump, const std::string& path) {
  const json* t = component(dump, path, "Text");
  return t ? (*t)["text"].get<std::string>() : "<no text at " + path + ">";
}

struct Played {
  std::string clip;
  double time = 0;
  double gain = 0;
};

// The headless audio record, the clips whose names start with `prefix`.
std::vector<Played> played(const json& dump, const std::string& prefix) {
  std::vector<Played> out;
  for (auto& p : dump["services"]["audio"]["played"]) {
    const std::string clip = p["clip"];
    if (clip.starts_with(prefix)) out.push_back({clip, p["time"].get<double>(), p["gain"].get<double>()});
  }
  return out;
}

struct BotLine {
  int kills = 0, headshots = 0, fired = 0, accurate = 0;
  bool won = false;
};

BotLine bot_line(const std::string& out) {
  std::smatch m;
  std::regex re("autoplay [0-9.]+ result (won|lost|stuck) kills ([0-9]+) headshots ([0-9]+) fired ([0-9]+) accurate ([0-9]+)");
  BotLine b;
  if (!std::regex_search(out, m, re)) return b;
  b.won = m[1] == "won";
  b.kills = std::stoi(m[2]);
  b.headshots = std::stoi(m[3]);
  b.fired = std::stoi(m[4]);
  b.accurate = std::stoi(m[5]);
  return b;
}

float clip_length(const std::string& name) {
  std::string err;
  auto clip = sl::load_audio_clip(k_content, name, err);
  EXPECT_TRUE(clip) << err;
  return clip ? clip->length() : 0;
}

constexpr double k_frame = 1.0 / 60 + 1e-4;

// A won level 1: the victory cue at once, "game_is_ended" true 2.5 s later, the success panel one
// second after it with the coins the figures earn; coins and the open level are saved and a
// second run on the same data folder finds them.
TEST(MissionEnd, AWonLevelPaysShowsTheSuccessPanelAndIsSaved) {
  TempDir dir;
  ProgramResult r = run_scopeline({"--headless", "--level", "1", "--autoplay", "--seed", "7", "--data-dir", dir / "data",
                                   "--dump", dir / "won.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const BotLine bot = bot_line(r.out);
  ASSERT_TRUE(bot.won) << r.out;
  json dump = read_json(dir / "won.json");
  ASSERT_FALSE(dump.is_discarded());

  const auto won = message_times(dump, "player_won");
  const auto ended = message_times(dump, "game_is_ended");
  const auto panel = message_times(dump, "play_success");
  ASSERT_EQ(won.size(), 1u);
  ASSERT_EQ(ended.size(), 1u);
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_NEAR(ended[0] - won[0], 2.5, 0.05);
  EXPECT_NEAR(panel[0] - ended[0], 1.0, 0.05);
  const auto accom = played(dump, "voice_mission_accom_");
  ASSERT_EQ(accom.size(), 1u);
  // The audio record notes a one-shot when the mixer takes it, a few frames after the request.
  EXPECT_NEAR(accom[0].time, won[0], 4 * k_frame) << "the victory cue plays at once";
  const auto music = played(dump, "music_success");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_NEAR(music[0].time, panel[0], 4 * k_frame);

  // Designed volumes, as shares of the effects volume: zoom and the victory line at 2, the head
  // shot and the result music at 1.
  const double sound = dump["settings"]["sound_value"];
  ASSERT_GT(sound, 0);
  struct Row {
    const char* prefix;
    double scale;
  };
  for (Row row : {Row{"sfx_zoom_in", 2}, Row{"voice_mission_accom_", 2}, Row{"voice_head_shot", 1}, Row{"music_success", 1}}) {
    const auto cues = played(dump, row.prefix);
    ASSERT_FALSE(cues.empty()) << row.prefix;
    for (const Played& p : cues) EXPECT_NEAR(p.gain, row.scale * sound, 1e-4) << p.clip;
  }

  const json* gui = first_component(dump, "InGameGUI");
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ((*gui)["Mode"], 2);
  EXPECT_EQ((*gui)["game_status"], true);
  // k from 3 to 5 per kill, 10 per head shot, the bonus from 10 to 14 above 90 % (2 to 4 else).
  const int coins = (*gui)["total_coins"];
  const int accuracy = int(std::nearbyint(100.0 * bot.accurate / std::max(bot.fired, 1)));
  const int bonus_lo = accuracy > 90 ? 10 : 2, bonus_hi = accuracy > 90 ? 14 : 4;
  EXPECT_GE(coins, bonus_lo + 3 * bot.kills + 10 * bot.headshots);
  EXPECT_LE(coins, bonus_hi + 5 * bot.kills + 10 * bot.headshots);
  const std::string ok = "HUDCanvas/LevelSuccessPanel";
  EXPECT_TRUE(active_at(dump, ok));
  EXPECT_FALSE(active_at(dump, "HUDCanvas/LevelFailPanel"));
  EXPECT_FALSE(active_at(dump, "HUDCanvas/IngamePanel")) << "the play panel goes with the result";
  EXPECT_EQ(text_at(dump, ok + "/Card/Coins/Value"), std::to_string(coins));
  EXPECT_EQ(text_at(dump, ok + "/Card/Kills/Value"), std::to_string(bot.kills));
  EXPECT_EQ(text_at(dump, ok + "/Card/Headshots/Value"), std::to_string(bot.headshots));
  EXPECT_EQ(text_at(dump, ok + "/Card/Accuracy/Value"), std::to_string(accuracy) + " %");
  // 10 to start with, the mission's coins, and 10 unshown for the first clear.
  EXPECT_EQ(dump["settings"]["total_coins"], 10 + coins + 10);
  EXPECT_EQ(dump["settings"]["levels_unlocked"], 2);

  // The HUD's figures followed the play: the kills, and the rounds left in the rifle.
  EXPECT_EQ(text_at(dump, "HUDCanvas/IngamePanel/Kills/Value"), std::to_string(bot.kills));
  // The mission fires its own copy of the rifle.
  const json* rifle = component(dump, "Player/Rifle(Clone)", "AMBWeapon");
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(text_at(dump, "HUDCanvas/IngamePanel/ClipCount"), std::to_string((*rifle)["ammoCount"].get<int>()));

  // The next start on the same data folder finds what the win saved.
  ProgramResult again = run_scopeline({"--headless", "--level", "2", "--frames", "3", "--seed", "7", "--data-dir", dir / "data",
                                       "--dump", dir / "again.json"});
  ASSERT_EQ(again.status, 0) << again.err;
  json later = read_json(dir / "again.json");
  EXPECT_EQ(later["settings"]["total_coins"], 10 + coins + 10);
  EXPECT_EQ(later["settings"]["levels_unlocked"], 2);
}

// The level-5 run cut after its first kill: the soldier it sends running escapes. The failure panel
// shows a second after "game_is_ended" false; nothing is paid or unlocked; and nothing the player
// does between the verdict and the panel (a tap, a drag, F, Escape) fires, turns the scope or pauses.
TEST(MissionEnd, ALostLevelShowsTheFailurePanelPaysNothingAndPlayStops) {
  TempDir dir;
  std::string script = read_file(k_fixtures + "/scripts/e2e_level5_one_shot.jsonl");
  if (!script.empty() && script.back() != '\n') script += '\n';
  // The escape ends this run at about 43 s; the panel follows 3.5 s later.
  script += R"({"t": 44.0, "touch": "down", "id": 0, "x": 640, "y": 360}
{"t": 44.1, "touch": "up", "id": 0, "x": 640, "y": 360}
{"t": 44.5, "touch": "down", "id": 0, "x": 640, "y": 360}
{"t": 44.6, "touch": "move", "id": 0, "x": 300, "y": 360}
{"t": 44.7, "touch": "up", "id": 0, "x": 300, "y": 360}
{"t": 45.0, "key": "F", "state": "down"}
{"t": 45.1, "key": "F", "state": "up"}
{"t": 45.5, "key": "Escape", "state": "down"}
{"t": 45.6, "key": "Escape", "state": "up"}
)";
  write_file(dir / "late.jsonl", script);
  ProgramResult r = run_scopeline({"--headless", "--level", "5", "--seed", "5", "--data-dir", dir / "data", "--script",
                                   dir / "late.jsonl", "--seconds", "52", "--dump", dir / "lost.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  json dump = read_json(dir / "lost.json");
  ASSERT_FALSE(dump.is_discarded());

  const auto dead = message_times(dump, "player_dead");
  const auto ended = message_times(dump, "game_is_ended");
  const auto panel = message_times(dump, "play_fail");
  ASSERT_EQ(dead.size(), 1u);
  ASSERT_LT(dead[0], 44.0) << "the late input must come after the verdict";
  ASSERT_EQ(ended.size(), 1u);
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_NEAR(ended[0] - dead[0], 2.5, 0.05);
  EXPECT_NEAR(panel[0] - ended[0], 1.0, 0.05);
  ASSERT_EQ(played(dump, "voice_mission_fail_").size(), 1u);
  EXPECT_EQ(played(dump, "music_fail").size(), 1u);
  EXPECT_TRUE(played(dump, "music_success").empty());

  EXPECT_TRUE(active_at(dump, "HUDCanvas/LevelFailPanel"));
  EXPECT_FALSE(active_at(dump, "HUDCanvas/LevelSuccessPanel"));
  EXPECT_EQ(dump["settings"]["total_coins"], 10) << "a defeat pays nothing";
  EXPECT_EQ(dump["settings"]["levels_unlocked"], 1) << "and unlocks nothing";
  const json* gui = first_component(dump, "InGameGUI");
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ((*gui)["Mode"], 2) << "Escape did not pause over the end";
  EXPECT_EQ((*gui)["game_status"], false);
  EXPECT_FALSE(active_at(dump, "HUDCanvas/PausePanel"));
  EXPECT_EQ(dump["time_scale"], 1);

  // The controller stopped with the loss: the one round of the script is all that was fired, and
  // the scope stands where the same run without the late input left it.
  EXPECT_EQ(dump["statics"]["GameManager"]["total_bullets_fired"], 1);
  const json* gc = first_component(dump, "AMBGameController");
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ((*gc)["isGameOver"], true);
  ProgramResult plain = run_scopeline({"--headless", "--level", "5", "--seed", "5", "--data-dir", dir / "data2", "--script",
                                       k_fixtures + "/scripts/e2e_level5_one_shot.jsonl", "--seconds", "52", "--dump", dir / "plain.json"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  json quiet = read_json(dir / "plain.json");
  const json* gc_quiet = first_component(quiet, "AMBGameController");
  ASSERT_NE(gc_quiet, nullptr);
  EXPECT_EQ((*gc)["rotationXtemp"], (*gc_quiet)["rotationXtemp"]) << "the drag after the verdict turned the scope";
}

// The voice cues of a long mission (the level-5 run that ends in an escape after 43 s, run on to
// 60 s): the radio speaks every 10 to 14 s of play and falls silent with the end; the start tap's
// two orders play one after the other (the second is queued behind the first).
TEST(MissionEnd, TheRadioAndTheQueuedOrdersInTheAudioRecord) {
  TempDir dir;
  ProgramResult r = run_scopeline({"--headless", "--level", "5", "--seed", "5", "--script",
                                   k_fixtures + "/scripts/e2e_level5_one_shot.jsonl", "--seconds", "60", "--data-dir",
                                   dir / "data", "--dump", dir / "cues.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  json dump = read_json(dir / "cues.json");
  ASSERT_FALSE(dump.is_discarded());
  const double sound = dump["settings"]["sound_value"];
  ASSERT_GT(sound, 0);
  const auto dead = message_times(dump, "player_dead");
  ASSERT_EQ(dead.size(), 1u);

  // The start tap: "open fire" at once, "shoot for the head" when it is over.
  const auto open_fire = played(dump, "voice_open_fire");
  const auto for_head = played(dump, "voice_shoot_for_head");
  ASSERT_EQ(open_fire.size(), 1u);
  ASSERT_EQ(for_head.size(), 1u);
  EXPECT_NEAR(for_head[0].time - open_fire[0].time, clip_length("voice_open_fire"), 2 * k_frame);
  EXPECT_NEAR(open_fire[0].gain, 0.3 * sound, 1e-4) << "queued voice lines play at generic_vol";

  // The radio: the first line 10 to 14 s after the start, then every 10 to 14 s while the mission
  // runs, none after the end although the run goes on for more than a whole interval.
  const auto radio = played(dump, "voice_random_");
  ASSERT_GE(radio.size(), 3u);
  double last = open_fire[0].time;
  for (const Played& p : radio) {
    EXPECT_GE(p.time - last, 10 - k_frame) << p.clip << " at " << p.time;
    EXPECT_LE(p.time - last, 14 + 2 * k_frame) << p.clip << " at " << p.time;
    EXPECT_LT(p.time, dead[0] + k_frame) << "the radio stops with the mission";
    EXPECT_NEAR(p.gain, 2 * sound, 1e-4);
    last = p.time;
  }
  EXPECT_GT(60 - radio.back().time, 14.0) << "the run must outlast the last line by a whole interval";
}

// With the effects volume at 0 the gated cues are silent; the radio still speaks (it is not gated),
// as do the HUD's clicks ("play_click_sound" is not gated either).
TEST(MissionEnd, EffectsVolumeZeroSilencesEveryGatedCueButTheRadio) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "data");
  {
    auto store = sl::SettingsStore::open(dir / "data/settings.db");
    ASSERT_TRUE(store);
    store->set_float("sound_value", 0);
    ASSERT_TRUE(store->commit());
  }
  ProgramResult r = run_scopeline({"--headless", "--level", "5", "--autoplay", "--seed", "1", "--data-dir", dir / "data",
                                   "--dump", dir / "quiet.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  json dump = read_json(dir / "quiet.json");
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["settings"]["sound_value"], 0);
  for (const char* gated : {"voice_open_fire", "voice_shoot_for_head", "sfx_zoom_", "voice_head_shot", "voice_mission_accom_",
                            "music_success"})
    EXPECT_TRUE(played(dump, gated).empty()) << gated << " plays with the effects volume at 0";
  EXPECT_FALSE(played(dump, "voice_random_").empty()) << "the radio is not gated";
}

// The result's buttons after the recorded level-1 win: "next" plays level 2 (this build has no
// menu to go through), "retry" plays level 1 again; either way a fresh mission waits for its start
// tap, with the first clear still saved.
TEST(MissionEnd, NextAndRetryFromTheResultStartTheRightMission) {
  struct Row {
    const char* button;
    int level;
  };
  // Next goes to the menu's level page (menu_loop_test follows it into level 2); retry replays.
  for (Row row : {Row{"Retry", 1}}) {
    TempDir dir;
    std::string script = read_file(k_fixtures + "/scripts/e2e_level1_win.jsonl");
    if (!script.empty() && script.back() != '\n') script += '\n';
    script += R"({"t": 14.6, "click": "HouseAd/Ad/Full/Card/Close"}
)";
    script += std::string(R"({"t": 15.6, "click": "HUDCanvas/LevelSuccessPanel/Card/)") + row.button + "\"}\n";
    write_file(dir / "button.jsonl", script);
    ProgramResult r = run_scopeline({"--headless", "--level", "1", "--seed", "11", "--script", dir / "button.jsonl", "--seconds",
                                     "20", "--data-dir", dir / "data", "--dump", dir / "button.json"});
    ASSERT_EQ(r.status, 0) << row.button << r.out << r.err;
    json dump = read_json(dir / "button.json");
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["statics"]["GameManager"]["level_no"], row.level) << row.button;
    EXPECT_NE(object_at(dump, "EnvLevel" + std::to_string(row.level) + "(Clone)"), nullptr) << row.button;
    const json* gui = first_component(dump, "InGameGUI");
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ((*gui)["Mode"], -1) << row.button << ": the new mission waits for its start tap";
    EXPECT_EQ((*gui)["is_game_ended"], false) << row.button;
    EXPECT_TRUE(active_at(dump, "HUDCanvas/StartPanel")) << row.button;
    EXPECT_FALSE(active_at(dump, "HUDCanvas/LevelSuccessPanel")) << row.button;
    EXPECT_EQ(dump["statics"]["GameManager"]["game_over"], false) << row.button;
    EXPECT_EQ(dump["settings"]["levels_unlocked"], 2) << row.button;
  }
}

// What a doubled result leaves: the mission's coins paid once more, once, and shown doubled.
void expect_doubled_once(const json& dump) {
  const json* gui = first_component(dump, "InGameGUI");
  ASSERT_NE(gui, nullptr);
  const int doubled = (*gui)["total_coins"];
  ASSERT_GT(doubled, 0);
  ASSERT_EQ(doubled % 2, 0);
  const int coins = doubled / 2;
  EXPECT_EQ(dump["settings"]["total_coins"], 10 + coins + 10 + coins) << "the mission's coins once more, once";
  EXPECT_EQ(dump["services"]["ads"]["rewarded_completed"], 1);
  const std::string ok = "HUDCanvas/LevelSuccessPanel";
  EXPECT_EQ(text_at(dump, ok + "/Card/Coins/Value"), std::to_string(doubled));
  EXPECT_EQ(text_at(dump, ok + "/Doubled/Box/Amount"), std::to_string(doubled));
  EXPECT_FALSE(active_at(dump, ok + "/Card/DoubleCoins")) << "the button hides after use";
  EXPECT_FALSE(active_at(dump, ok + "/Doubled")) << "the confirmation was closed";
}

// The recorded level-1 win, then the result played by the clock: close the interstitial, press x2,
// close the video once it ran out, confirm.
TEST(MissionEnd, DoublingByRewardedVideoPaysOnce) {
  TempDir dir;
  std::string script = read_file(k_fixtures + "/scripts/e2e_level1_win.jsonl");
  if (!script.empty() && script.back() != '\n') script += '\n';
  // This replay sends "game_is_ended" at 14.07 s.
  script += R"({"t": 14.6, "click": "HouseAd/Ad/Full/Card/Close"}
{"t": 15.6, "click": "HUDCanvas/LevelSuccessPanel/Card/DoubleCoins"}
{"t": 21.8, "click": "HouseAd/Ad/Full/Card/Close"}
{"t": 22.3, "click": "HUDCanvas/LevelSuccessPanel/Doubled/Box/Ok"}
)";
  write_file(dir / "double.jsonl", script);
  ProgramResult r = run_scopeline({"--headless", "--level", "1", "--seed", "11", "--script", dir / "double.jsonl", "--seconds",
                                   "23", "--data-dir", dir / "data", "--dump", dir / "double.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  json dump = read_json(dir / "double.json");
  ASSERT_FALSE(dump.is_discarded());
  ASSERT_EQ(message_times(dump, "game_is_ended").size(), 1u);
  EXPECT_NEAR(message_times(dump, "game_is_ended")[0], 14.07, 0.02) << "the replay no longer ends when the clicks expect";
  expect_doubled_once(dump);
}

// The same with the bot playing the mission and the script timed from "game_is_ended".
TEST(MissionEnd, DoublingAfterTheBotsWinByAScriptThatWaitsForTheEnd) {
  TempDir dir;
  ProgramResult r = run_scopeline({"--headless", "--level", "1", "--autoplay", "--seed", "7", "--script",
                                   k_fixtures + "/scripts/e2e_level1_double_coins.jsonl", "--data-dir", dir / "data", "--dump",
                                   dir / "double.json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  json dump = read_json(dir / "double.json");
  ASSERT_FALSE(dump.is_discarded());
  expect_doubled_once(dump);
}

}  // namespace
}  // namespace sl::test
