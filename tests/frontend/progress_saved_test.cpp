// Saved progress: the first-run defaults of both writers, a direct open, and the weapon record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "frontend/GameManager1.h"
#include "frontend/direct_open.h"
#include "frontend/game_data.h"
#include "frontend/main_menu_1.h"
#include "frontend/preloadingscene.h"
#include "support/test_world.h"

namespace {

using Value = sl::SettingsStore::Value;

// Member initialisers run before the constructor body, so the store already exists when its raw
// pointer goes to the world. Ownership stays with this struct, and each test that builds one
// starts from an empty store.
struct Progress {
  sl::test::TestWorld w;
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();
  explicit Progress(std::string content = SCOPELINE_TEST_FIXTURES) : w(std::move(content)) { w->set_settings(store.get()); }

  // Returns the stored value with its type, or the string "<absent>" when no entry has the key.
  // That marker lets a missing key sit in the same comparison table as real values.
  Value value(const std::string& key) const {
    for (auto& e : store->entries())
      if (e.key == key) return e.value;
    return std::string("<absent>");
  }
};

// Turns a value into text that keeps its type visible: a string gets quotes, a float prints as
// "6.000000" and an int as "6". Comparing two results therefore also catches a default written
// with the wrong type. Floats that differ only past the sixth decimal look equal.
std::string show(const Value& v) {
  return std::visit([](auto& x) {
    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) return "\"" + x + "\"";
    else return std::to_string(x);
  }, v);
}

// Matches a whole captured line, so a line that merely contains the text does not count.
bool logged(const std::string& line) {
  const auto& lines = sl::log::captured();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// Three medic packs and volumes of 0.5 are not what main_menu_1::write_defaults puts into an empty
// store (2 and 1.0, tested further down), so this table also fixes whose values win on a direct
// open.
TEST(ProgressDefaults, FreshInstallOpenedDirectly) {
  Progress g;
  prepare_direct_open(*g.w);
  // The value types matter here: 6.0f must not have been saved as the integer 6. The "<absent>"
  // row asserts that nothing wrote autoshoot_count at all.
  const std::pair<const char*, Value> expected[] = {
      {"total_coins", 10},          {"air_strike_count", 2},     {"medic_pack_count", 3},
      {"sound_value", 0.5f},        {"music_value", 0.5f},       {"sen_value", 0.5f},
      {"is_tut_running", 1},        {"levels_unlocked", 1},      {"weapon_sel_1", 1},
      {"yes_no_rate_us", -1},       {"rate_us_pressed", 0},      {"which_country", std::string("")},
      {"level_start_count", 1},     {"level_no_1_fail_count", 1}, {"level_no_5_fail_count", 1},
      {"Home_ad_count", 1},         {"Reward_ad_count", 1},      {"consent", -1},
      {"fake_loading_time_factor", 6.0f}, {"level_end_total_fps", 60.0f}, {"grenade_count", 2},
      {"tut", 0},                   {"autoshoot_count", std::string("<absent>")},
  };
  for (auto& [key, value] : expected) EXPECT_EQ(show(g.value(key)), show(value)) << key;
  EXPECT_FLOAT_EQ(GameManager1::sound_volume, 0.5f);
  EXPECT_FLOAT_EQ(GameManager1::music_volume, 0.5f);
  // No upgrade keys are stored on a fresh install, so clip size, damage and zoom each come out as
  // level 1.
  game_data* record = game_data::Instance(*g.w);
  EXPECT_EQ(record->ist_clip_size, 1);
  EXPECT_EQ(record->ist_damage, 1);
  EXPECT_EQ(record->zoom, 1);
}

// The preset values all differ from the defaults (250 against 10, 0.2 against 0.5, 0 against 1, 4
// against 1), so an overwrite would show. The stored 0 for is_tut_running is the edge case: a key
// counts as present even when its value is zero.
TEST(ProgressDefaults, OnlyAbsentKeysAreWritten) {
  Progress g;
  g.store->set_int("total_coins", 250);
  g.store->set_float("sound_value", 0.2f);
  g.store->set_int("is_tut_running", 0);
  g.store->set_int("levels_unlocked", 4);
  prepare_direct_open(*g.w);
  EXPECT_EQ(g.store->get_int("total_coins"), 250);
  EXPECT_FLOAT_EQ(g.store->get_float("sound_value"), 0.2f);
  EXPECT_EQ(g.store->get_int("is_tut_running"), 0);
  EXPECT_EQ(g.store->get_int("levels_unlocked"), 4);
  EXPECT_FLOAT_EQ(GameManager1::sound_volume, 0.2f) << "the volume follows the saved value";
  // The check is made key by key: a store that already holds some progress still receives the
  // defaults it lacks.
  EXPECT_EQ(g.store->get_int("medic_pack_count"), 3);
}

// Upgrade keys carry the rifle number, and weapon_sel_1 picks which number is read. With rifle 2
// selected, its clip size 3 and damage 2 reach the record, while zoom has no weapon_2 key and
// stays at 1 despite the 3 saved for rifle 1.
TEST(ProgressDefaults, DirectOpenTakesTheSelectedRiflesUpgrades) {
  Progress g;
  g.store->set_int("weapon_sel_1", 2);
  g.store->set_int("weapon_2_clipsize", 3);
  g.store->set_int("weapon_2_damage", 2);
  g.store->set_int("weapon_1_zoom", 3);  // another rifle's: not used
  prepare_direct_open(*g.w);
  game_data* record = game_data::Instance(*g.w);
  EXPECT_EQ(record->ist_clip_size, 3);
  EXPECT_EQ(record->ist_damage, 2);
  EXPECT_EQ(record->zoom, 1) << "absent upgrade keys count as level 1";
  EXPECT_EQ(record->object().name(), "game_data");
  // Made before any scene: the mission scene that follows still finds it.
  g.w.load("progress_menu");
  g.w.step();
  EXPECT_EQ(game_data::Instance(*g.w), record);
  EXPECT_EQ(record->ist_clip_size, 3);
}

TEST(ProgressDefaults, WithoutASettingsStoreNothingHappens) {
  sl::test::TestWorld w;
  prepare_direct_open(*w);
  // Looks the component up in the world instead of calling game_data::Instance, which creates a
  // record when there is none and would defeat the check.
  EXPECT_EQ(w->find_component<game_data>(), nullptr);
  w.load("progress_preload");
  w.step(3);
  EXPECT_EQ(w->active_scene(), "progress_preload");
}

// Takes the entries before and after the menu's writer runs and sorts each later entry into
// "already there", which must be unchanged, or "added".
TEST(ProgressDefaults, MainMenuWriterAfterPreloadingChangesOnlyItsThreeKeys) {
  Progress g;
  g.w.load("progress_preload");
  g.w.step();
  // A plain auto makes this a copy, so the writes that follow cannot change the earlier picture.
  auto before = g.store->entries();
  g.w.load("progress_menu");
  g.w->send_message(*g.w->find_path("Menu"), "set_player_prefs");
  auto after = g.store->entries();
  std::map<std::string, Value> added;
  for (auto& e : after) {
    auto it = std::find_if(before.begin(), before.end(), [&](auto& b) { return b.key == e.key; });
    if (it == before.end()) added[e.key] = e.value;
    else EXPECT_EQ(show(it->value), show(e.value)) << e.key;
  }
  // Comparing whole maps fails on a missing key, a fourth key, a different value or a different
  // value type.
  EXPECT_EQ(added, (std::map<std::string, Value>{{"armour_equipped", 0}, {"armour_selected", -1}, {"consent_taken_or_not", 1}}));
}

// Run on an empty store, this writer gives 2 medic packs and full volume, where a store filled by
// a direct open has 3 and 0.5. As neither replaces an existing key, the order in which the two run
// decides what a new player gets.
TEST(ProgressDefaults, MainMenuWriterAloneUsesItsOwnValues) {
  Progress g;
  main_menu_1::write_defaults(*g.store);
  EXPECT_EQ(g.store->get_int("medic_pack_count"), 2);
  EXPECT_FLOAT_EQ(g.store->get_float("sound_value"), 1.0f);
  EXPECT_FLOAT_EQ(g.store->get_float("music_value"), 1.0f);
  EXPECT_FALSE(g.store->has_key("is_tut_running"));
}

TEST(PreloadingScene, WritesTheDesignersDefaultsExceptReleaseOverrides) {
  Progress g;
  g.w.load("progress_preload");
  g.w.step();
  // A release build replaces the designer's coins and country flag.
  EXPECT_EQ(g.store->get_int("total_coins"), 10);
  EXPECT_FALSE(preloadingscene::ignore_country);
  // A direct open stores -1 under this key; loading the fixture's preloading scene yields 1
  // instead.
  EXPECT_EQ(g.store->get_int("yes_no_rate_us"), 1);
  // Consent is asked, never assumed: the dialog waits and nothing is recorded yet.
  EXPECT_TRUE(g.w->find_path("Dialog")->active_self());
  EXPECT_FALSE(g.w->find_path("Loading")->active_self());
  EXPECT_FALSE(g.store->has_key("UserConsent"));
  EXPECT_FALSE(g.store->has_key("CcpaConsent"));
  // The menu is missing from these fixtures: its load fails with a clear line, the scene stays.
  g.w.step(3);
  EXPECT_TRUE(logged("scene not found: 'main_menu'"));
  EXPECT_EQ(g.w->active_scene(), "progress_preload");
}

// A yes is saved as 1 and a no as 2 under both consent keys. A refusal is thus distinct from a key
// that was never written, and either answer keeps the dialog closed on later starts.
TEST(PreloadingScene, TheConsentAnswerIsThePlayersAndAskedOnce) {
  struct Case {
    const char* what;
    int stored;  // 0: nothing stored yet
    int answer;  // -1: no tap
    int expected;
    bool dialog;
  } cases[] = {
      {"a yes", 0, 1, 1, false},
      {"a no", 0, 0, 2, false},
      {"answered yes before: never asked again", 1, -1, 1, false},
      {"answered no before: never asked again", 2, -1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Progress g;
    // For a stored value of 0 the keys are left out entirely, as writing 0 would not be the same
    // as a player who was never asked.
    if (c.stored) {
      g.store->set_int("UserConsent", c.stored);
      g.store->set_int("CcpaConsent", c.stored);
    }
    g.w.load("progress_preload");
    g.w.step();
    auto* pre = g.w->find_path("Preload")->get_component<preloadingscene>();
    if (c.answer >= 0) {
      pre->yes_consent(c.answer);
      // Sends the opposite of the first answer: after yes_consent(1) comes yes_consent(0), and the
      // saved value must still be 1.
      pre->yes_consent(1 - c.answer);  // a second tap changes nothing
    }
    EXPECT_EQ(g.w->find_path("Dialog")->active_self(), c.dialog);
    EXPECT_TRUE(g.w->find_path("Loading")->active_self());
    EXPECT_EQ(g.store->get_int("UserConsent"), c.expected);
    EXPECT_EQ(g.store->get_int("CcpaConsent"), c.expected);
  }
}

TEST(PreloadingScene, AnOrdinaryBuildNeverEntersTestingMode) {
  // This test build is no development build: the platform query and the release guard both say no,
  // so a fresh start gets 10 coins, never 999,999.
  EXPECT_FALSE(preloadingscene::testing_mode_allowed());
  Progress g;
  g.w.load("progress_preload_bare");
  g.w.step();
  EXPECT_EQ(g.store->get_int("total_coins"), 10);
}

// The mode is switched on by hand, because testing_mode_allowed() is false in this build. It and
// doNotIncreaseCoins are set before set_player_prefs, which then stores 999999 coins, or 20 with
// the flag on, instead of the usual 10.
TEST(PreloadingScene, TestingModeCoins) {
  struct Case {
    bool do_not_increase;
    int coins;
  } cases[] = {{false, 999999}, {true, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    Progress g;
    g.w.load("progress_preload_bare");
    auto* pre = g.w->find_path("Preload")->get_component<preloadingscene>();
    pre->doNotIncreaseCoins = c.do_not_increase;
    pre->enable_testing_mode();
    pre->set_player_prefs();
    EXPECT_EQ(g.store->get_int("total_coins"), c.coins);
    EXPECT_TRUE(pre->can_ignour_country);
  }
}

// Covers both ways into the menu: the scene with a loading panel waits for the now_start message,
// the bare one moves on by itself.
TEST(PreloadingScene, MenuActivatesWhenLetIn) {
  // A content folder of its own, so that "main_menu" exists.
  auto dir = std::filesystem::temp_directory_path() / ("progress_menu_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  // The folder name holds the process id, which keeps parallel runs apart. Overwriting is allowed
  // because a folder left behind under a reused id would otherwise make the copy throw.
  std::filesystem::copy_file(std::filesystem::path(SCOPELINE_TEST_FIXTURES) / "scenes/progress_preload.json",
                             dir / "scenes/progress_preload.json", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(std::filesystem::path(SCOPELINE_TEST_FIXTURES) / "scenes/progress_preload_bare.json",
                             dir / "scenes/progress_preload_bare.json", std::filesystem::copy_options::overwrite_existing);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a world reads it.
  std::ofstream(dir / "scenes/main_menu.json") << R"({"objects": [{"name": "MenuRoot"}]})";
  {
    SCOPED_TRACE("with a loading panel: held until now_start");
    Progress g(dir.string());
    g.w.load("progress_preload");
    g.w.step(10);
    // Ten steps without a scene change show that the menu is held back; the same ten steps after
    // now_start are enough to switch.
    EXPECT_EQ(g.w->active_scene(), "progress_preload");
    g.w->send_message(*g.w->find_path("Preload"), "now_start");
    g.w.step(10);
    EXPECT_EQ(g.w->active_scene(), "main_menu");
  }
  {
    SCOPED_TRACE("without a loading panel: let in at once");
    Progress g(dir.string());
    g.w.load("progress_preload_bare");
    g.w.step(10);
    EXPECT_EQ(g.w->active_scene(), "main_menu");
  }
  // Runs after both inner blocks have ended, so the worlds that used the folder are already
  // destroyed.
  std::filesystem::remove_all(dir);
}

// Instance does not choose between the two records: it logs the problem and makes a new one, whose
// levels are all 1.
TEST(WeaponRecord, TwoInTheSceneAreBothReplacedByAFreshOne) {
  Progress g;
  g.w.load("progress_two_records");
  game_data* record = game_data::Instance(*g.w);
  EXPECT_TRUE(logged("You have more than one game_data in the scene. You only need 1, it's a singleton!"));
  EXPECT_EQ(record->ist_clip_size, 1);
  EXPECT_EQ(record->ist_damage, 1);
  EXPECT_EQ(record->zoom, 1);
  EXPECT_EQ(record->object().name(), "game_data");
  // The removal of the old objects is checked after a step, and the last line makes sure the same
  // step did not take the new record with them.
  g.w.step();
  EXPECT_EQ(g.w->find_path("RecordA"), nullptr);
  EXPECT_EQ(g.w->find_path("RecordB"), nullptr);
  EXPECT_EQ(g.w->find_components<game_data>().size(), 1u);
  EXPECT_EQ(game_data::Instance(*g.w), record);
}

// A single record placed in the scene is kept with its own data, here clip size 3, and is not
// reset to level 1. The second half checks that a record survives loading a scene again.
TEST(WeaponRecord, TheOnlyOneIsAdoptedAndAMissingOneSurvivesSceneLoads) {
  Progress g;
  g.w.load("progress_one_record");
  game_data* adopted = game_data::Instance(*g.w);
  EXPECT_EQ(adopted->ist_clip_size, 3);
  EXPECT_EQ(g.w->find_path("game_data"), &adopted->object()) << "renamed after its type";

  g.w.load("progress_menu");
  g.w.step();
  game_data* made = game_data::Instance(*g.w);
  EXPECT_NE(made, nullptr);
  made->ist_damage = 3;
  g.w.load("progress_menu");
  g.w.step();
  EXPECT_EQ(game_data::Instance(*g.w), made);
  // An equal pointer alone could be a new record at the same address; the changed damage shows
  // that it is the same one.
  EXPECT_EQ(made->ist_damage, 3);
}

// With weapon_sel_1 absent the getter answers 1 and the key is in the store afterwards, so later
// readers find a real selection. The setter's 3 is then read back through the same getter.
TEST(WeaponRecord, SelectedRifleNumberIsWrittenWhenAbsent) {
  Progress g;
  game_data* record = game_data::Instance(*g.w);
  EXPECT_EQ(record->ist_weapon_no(), 1);
  EXPECT_EQ(g.store->get_int("weapon_sel_1"), 1);
  record->set_ist_weapon_no(3);
  EXPECT_EQ(record->ist_weapon_no(), 3);
}
