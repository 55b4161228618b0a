// The main menu's panels: level locks (levels not made stay locked and cannot be started), the
// back key and the exit-and-rate flow, the settings sliders and on/off icons, the consent change,
// and the pop animator while time is frozen.
#include <gtest/gtest.h>

#include "actors/GameManager.h"
#include "engine/core/transform.h"
#include "engine/platform/consent.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/selectables.h"
#include "frontend/AudioPause.h"
#include "frontend/GameManager1.h"
#include "frontend/level_selection_locking.h"
#include "frontend/main_menu_1.h"
#include "frontend/popup_scaling.h"
#include "frontend/sensitivity_value.h"
#include "frontend/music_senstivity_value.h"
#include "frontend/sprite_switch.h"
#include "mission/AMBGameController.h"
#include "support/test_world.h"

namespace {

// A menu with six bare panels. Panels and menu stay inactive until the fields are linked, so
// main_menu_1 starts with everything in place. The language counts as already chosen, which makes
// the menu open on Main. Tests of a fresh install or of a partly linked menu build their own world
// instead.
struct Menu {
  sl::test::TestWorld w;
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();
  main_menu_1* menu = nullptr;
  sl::SceneObject *main = nullptr, *levels = nullptr, *weapons = nullptr, *ask = nullptr, *rate = nullptr, *language = nullptr;

  explicit Menu(int unlocked = 1, bool from_won_mission = false) {
    GameManager1::make_weapon_selection = from_won_mission;  // after the world reset the statics
    w->set_settings(store.get());
    store->set_int("levels_unlocked", unlocked);
    store->set_int("language_selected", 1);
    auto panel = [&](const char* name) {
      sl::SceneObject& o = w->create_object(name);
      o.set_active(false);
      return &o;
    };
    main = panel("Main");
    levels = panel("Levels");
    weapons = panel("Weapons");
    ask = panel("WantToRate");
    rate = panel("RateUs");
    language = panel("Language");
    sl::SceneObject& m = w->create_object("Menu");
    m.set_active(false);
    menu = m.add_component<main_menu_1>();
    menu->main_menu_panel = main;
    menu->level_selection_panel = levels;
    menu->Weapon_Selection = weapons;
    menu->want_to_rate = ask;
    menu->rate_us_panel = rate;
    menu->languages_panel = language;
    m.set_active(true);
    w.step();
  }
  // Press and release go to separate frames, so the press has taken effect when this returns and
  // the next call counts as a new press.
  void key(const char* name) {
    w->input().queue(sl::InputEvent{sl::InputEvent::Kind::key_down, w->time().unscaled_time, 0, {0, 0}, name});
    w.step();
    w->input().queue(sl::InputEvent{sl::InputEvent::Kind::key_up, w->time().unscaled_time, 0, {0, 0}, name});
    w.step();
  }
};

// A mission is a block of 20 levels, so mission 1 begins at level 21: with 21 unlocked it has one
// open level, with 20 none. The count stops at the block's 20, as for 45 unlocked in mission 0,
// and at the levels made: 9 unlocked with 5 made gives 5, and mission 1 has nothing when only 5
// are made.
TEST(LevelLocks, OpenLevelsPerMissionAndOnlyThoseMade) {
  struct Row {
    int unlocked, mission, made, open;
  } rows[] = {
      {1, 0, 100, 1},   {20, 0, 100, 20}, {20, 1, 100, 0}, {21, 1, 100, 1},
      {45, 0, 100, 20}, {9, 0, 5, 5},     {2, 0, 5, 2},    {21, 1, 5, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(level_selection_locking::open_count(r.unlocked, r.mission, r.made), r.open)
        << r.unlocked << " unlocked, mission " << r.mission << ", " << r.made << " made";
}

TEST(MainMenu, ALockedOrUnmadeLevelCannotBeStarted) {
  Menu m(9);  // more open than made: levels 6 and on do not exist
  m.menu->levels_made = 5;
  m.levels->set_active(true);
  // A known value, so that a refused press shows as a number left unchanged.
  GameManager::level_no = 0;
  // 6 is unlocked but not made, 0 lies below the first level, and 21 is past both limits.
  for (int locked : {6, 0, 21}) {
    m.menu->level_btn_pressed(locked);
    EXPECT_EQ(GameManager::level_no, 0) << locked;
    EXPECT_FALSE(m.weapons->active_self()) << locked;
  }
  // The last level made is still accepted: the press stores its number and moves on from Levels to
  // Weapons.
  m.menu->level_btn_pressed(5);
  EXPECT_EQ(GameManager::level_no, 5);
  EXPECT_TRUE(m.weapons->active_self());
  EXPECT_FALSE(m.levels->active_self());
}

TEST(MainMenu, EscapeIsTheBackKeyAndTheExitQuestionIsAskedOnce) {
  Menu m;
  ASSERT_TRUE(m.main->active_self());  // the language was chosen before
  m.menu->play_btn_presssed();
  ASSERT_TRUE(m.levels->active_self());
  m.key("Escape");
  EXPECT_TRUE(m.main->active_self());
  EXPECT_FALSE(m.levels->active_self());
  // On the main panel the back key asks whether to rate before leaving.
  m.key("Escape");
  EXPECT_TRUE(m.ask->active_self());
  EXPECT_FALSE(m.w->quit_requested());
  // Asking alone does not quit. The answer no is what requests it, and the answer is kept for the
  // next exit.
  m.menu->yes_or_no(0);
  EXPECT_EQ(m.store->get_int("yes_no_rate_us"), 0);
  EXPECT_TRUE(m.w->quit_requested());
}

// A stored answer lets exit_rate skip the question: 0 quits, while 1 opens the rating panel and
// keeps the game running.
TEST(MainMenu, ADeclinedRatingQuitsAtOnceAndAYesShowsTheInvitation) {
  for (int answer : {0, 1}) {
    Menu m;
    m.store->set_int("yes_no_rate_us", answer);
    m.menu->exit_rate();
    EXPECT_EQ(m.w->quit_requested(), answer == 0);
    EXPECT_EQ(m.rate->active_self(), answer == 1);
    EXPECT_FALSE(m.ask->active_self());
  }
}

// The flag is cleared as it is used. Left set, it would send later starts of the menu to the level
// page as well.
TEST(MainMenu, ReturningFromAWonMissionOpensTheLevelPageOnce) {
  Menu m(2, true);
  EXPECT_TRUE(m.levels->active_self());
  EXPECT_FALSE(m.main->active_self());
  EXPECT_FALSE(GameManager1::make_weapon_selection);
}

// The number is cut to the levels made, not to those unlocked, since nothing is unlocked in this
// empty store. levels_made is left at the component's own value, so the expected 5 has to change
// along with it. The panels not linked here stay null, and the menu must start without them.
TEST(MainMenu, NextAfterTheLastLevelMadeShowsTheLevelPageOnTheLastLevel) {
  sl::test::TestWorld w;
  auto store = sl::SettingsStore::open_in_memory();
  w->set_settings(store.get());
  GameManager1::make_weapon_selection = true;
  GameManager::level_no = 6;  // "next" on level 5, the last one made
  sl::SceneObject& levels = w->create_object("Levels");
  sl::SceneObject& o = w->create_object("Menu");
  auto* menu = o.add_component<main_menu_1>();
  menu->level_selection_panel = &levels;
  w.step();
  EXPECT_TRUE(levels.active_self());
  EXPECT_EQ(GameManager::level_no, 5);
}

// Both panels begin active, so the menu itself has to hide Main. It also writes the defaults:
// language_selected becomes 1 right away, so a later start goes to Main, and level 1 is open.
TEST(MainMenu, AFreshInstallAsksForTheLanguageFirst) {
  sl::test::TestWorld w;
  auto store = sl::SettingsStore::open_in_memory();
  w->set_settings(store.get());
  sl::SceneObject& lang = w->create_object("Language");
  sl::SceneObject& main = w->create_object("Main");
  sl::SceneObject& o = w->create_object("Menu");
  auto* menu = o.add_component<main_menu_1>();
  menu->languages_panel = &lang;
  menu->main_menu_panel = &main;
  w.step();
  EXPECT_TRUE(lang.active_self());
  EXPECT_FALSE(main.active_self());
  EXPECT_EQ(store->get_int("language_selected"), 1);
  EXPECT_EQ(store->get_int("levels_unlocked"), 1);
}

// A refusal is checked in all three consent keys, a grant only in UserConsent.
TEST(MainMenu, TheSettingsChangeTheConsentAnswer) {
  Menu m;
  m.menu->change_consent(1);
  EXPECT_EQ(sl::read_consent(m.store.get(), "UserConsent"), sl::Consent::granted);
  m.menu->change_consent(0);
  EXPECT_EQ(sl::read_consent(m.store.get(), "UserConsent"), sl::Consent::declined);
  EXPECT_EQ(sl::read_consent(m.store.get(), "CcpaConsent"), sl::Consent::declined);
  EXPECT_EQ(sl::read_consent(m.store.get(), "AnalyticsConsent"), sl::Consent::declined);
}

// A slider with a drag area, fill and handle, and the settings behaviour that owns it.
template <class T>
std::pair<T*, sl::Slider*> slider(sl::test::TestWorld& w) {
  sl::SceneObject& o = w->create_object("Row");
  sl::SceneObject& s = w->create_object("Slider", &o);
  auto* ui = s.add_component<sl::Slider>();
  auto* row = o.add_component<T>();
  // Works for any T with a sen_slider field. The link has to be made before the world is stepped,
  // because the behaviour sets the slider from the stored value when it starts.
  row->sen_slider = ui;
  return {row, ui};
}

TEST(SettingsSliders, SaveAtOnceClampAndTakeEffect) {
  sl::test::TestWorld w;
  auto store = sl::SettingsStore::open_in_memory();
  w->set_settings(store.get());
  auto [sens, sens_ui] = slider<sensitivity_value>(w);
  auto [music, music_ui] = slider<music_senstivity_value>(w);
  w.step();
  EXPECT_FLOAT_EQ(store->get_float("sen_value"), 0.5f) << "an absent key is written as 0.5";
  EXPECT_FLOAT_EQ(sens_ui->value(), 0.25f) << "the slider shows half the stored value";
  // The slider is moved without its change event, so that the handler runs once, by the direct
  // call below. 0 is raised to the floor of 0.1 in the store, and half of that, 0.05, goes to both
  // the slider and the game's sensitivity.
  sens_ui->set_value_without_notify(0);
  sens->on_slider_change();
  EXPECT_FLOAT_EQ(store->get_float("sen_value"), 0.1f);
  EXPECT_FLOAT_EQ(sens_ui->value(), 0.05f) << "the slider snaps back to half the stored value";
  EXPECT_FLOAT_EQ(Ambush::AMBGameController::sensitivity, 0.05f);
  // The music slider is not halved: 0.3 on the slider is 0.3 in the store and in the volume.
  music_ui->set_value_without_notify(0.3f);
  music->on_slider_change();
  EXPECT_FLOAT_EQ(store->get_float("music_value"), 0.3f);
  EXPECT_FLOAT_EQ(GameManager1::music_volume, 0.3f);
}

TEST(SettingsIcons, TheMusicIconSilencesAndIsSaved) {
  sl::test::TestWorld w;
  auto store = sl::SettingsStore::open_in_memory();
  w->set_settings(store.get());
  // A stored level of its own, so that the volume after switching back on can be told from silence
  // and from full volume.
  store->set_float("music_value", 0.8f);
  sl::SceneObject& icon = w->create_object("MusicIcon");
  auto* sw = icon.add_component<sprite_switch>();
  sl::SceneObject& music = w->create_object("Music");
  auto* pause = music.add_component<AudioPause>();
  pause->isMusic = true;
  w.step();
  EXPECT_TRUE(sw->is_on());
  sw->sprite_swap();
  EXPECT_EQ(store->get_string("Music"), "no");
  // The switch only has to be saved at once. A frame runs before the volume is read, which gives
  // AudioPause its turn to apply it.
  w.step();
  EXPECT_FLOAT_EQ(GameManager1::music_volume, 0.0f);
  sw->sprite_swap();
  EXPECT_EQ(store->get_string("Music"), "yes");
  w.step();
  EXPECT_FLOAT_EQ(GameManager1::music_volume, 0.8f) << "the slider's level comes back";
}

TEST(PopupScaling, PopsWhileTimeIsFrozen) {
  sl::test::TestWorld w;
  sl::SceneObject& panel = w->create_object("Panel");
  sl::SceneObject& after = w->create_object("Buttons");
  auto* pop = panel.add_component<popup_scaling>();
  pop->initial_scale_factor = 0.5f;
  // This object begins active: the popup has to hide it on its first frame and show it again by
  // the time the panel rests at full size.
  pop->next_obj = {&after};
  // The pause stops scaled time, so the growth checked below must not depend on it.
  w->clock().request(sl::ClockRequest::pause, 0);
  w.step();
  EXPECT_FALSE(after.active_self());
  const float first = panel.transform().local_scale().x;
  const float step_before = pop->incrementStep;
  w.step(10);
  EXPECT_NEAR(pop->incrementStep - step_before, 0.3f, 1e-4);  // 0.03 a frame
  EXPECT_GT(panel.transform().local_scale().x, first);
  // With 41 frames run in all, the scale must have settled at exactly 1 and not overshoot.
  w.step(30);
  EXPECT_FLOAT_EQ(panel.transform().local_scale().x, 1.0f);
  EXPECT_TRUE(after.active_self());
}

}  // namespace
