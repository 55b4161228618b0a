/*
 * Brings missions to their end and checks what the HUD shows, pays and saves. The usual path
 * builds an Ending, which starts with 10 coins, plants the mission's figures with stats() and
 * calls end(), which gives the verdict and steps 62 frames until a result panel is up. The figures
 * are GameManager statics shared between Endings, so they are set after construction and before
 * end(). The last test loads the gameplay scene instead and walks its button wiring.
 */
#include "hud_result_fixture.h"

#include <functional>

#include "engine/core/log.h"
#include "engine/platform/house_ads.h"
#include "engine/platform/share.h"

namespace {

using result::Ending;

TEST(HudResult, AccuracyRoundsHalvesToEvenAndSurvivesNoShots) {
  struct Row {
    int accurate, fired, expected;
  };
  // 1/8 is 12.5 and goes down to 12, while 3/8 is 37.5 and goes up to 38, both to the even
  // neighbour. No shots fired gives 0 even with 5 hits, and results outside 0 to 100 are clamped:
  // 12/10 gives 100 and -3/10 gives 0.
  for (Row r : {Row{0, 0, 0}, Row{5, 0, 0}, Row{1, 8, 12}, Row{3, 8, 38}, Row{5, 8, 62}, Row{904, 1000, 90},
                Row{905, 1000, 90}, Row{915, 1000, 92}, Row{12, 10, 100}, Row{-3, 10, 0}, Row{7, 7, 100}})
    EXPECT_EQ(InGameGUI::accuracy_percent(r.accurate, r.fired), r.expected) << r.accurate << "/" << r.fired;
}

// 10 kills, 2 head shots, 95 %: 10..14 + 3..5 × 10 + 20, plus 10 unshown on a first clear.
TEST(HudResult, AWinPaysKillsHeadShotsAndAccuracyAndUnlocksTheNextLevel) {
  // The payout has random parts, so several seeds are held to its bounds: 10 + 30 + 20 = 60 at the
  // least and 14 + 50 + 20 = 84 at the most.
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    Ending e(1, 1, seed);
    e.stats(10, 2, 20, 19);
    e.end(true);
    EXPECT_GE(e.r->total_coins, 60) << seed;
    EXPECT_LE(e.r->total_coins, 84) << seed;
    // The first 10 is the fixture's starting balance and the last is the first-clear bonus, which
    // total_coins leaves out.
    EXPECT_EQ(e.coins(), 10 + e.r->total_coins + 10);
    EXPECT_EQ(e.unlocked(), 2);
    EXPECT_TRUE(e.success->active_self());
    EXPECT_FALSE(e.fail->active_self());
    EXPECT_EQ(Ending::text(e.success, "Card/Coins/Value")->text, std::to_string(e.r->total_coins));
    EXPECT_EQ(Ending::text(e.success, "Card/Accuracy/Value")->text, "95 %");
    EXPECT_EQ(Ending::text(e.success, "Card/Kills/Value")->text, "10");
    EXPECT_EQ(Ending::text(e.success, "Card/Headshots/Value")->text, "2");
    e.w.step();
    EXPECT_TRUE(e.heard("music_success"));
  }
}

TEST(HudResult, SavedEffectsOfAWinFollowTheLevelPlayed) {
  struct Row {
    const char* what;
    int level, unlocked_before;
    int unlocked_after, bonus, air_strikes;
  };
  // Winning level 1 with 3 unlocked changes no progress and pays no bonus; winning level 3 with 3
  // unlocked opens 4 and pays 10. An unlocked_before of 0 makes the fixture leave the key out of
  // the store.
  for (Row r : {Row{"older level", 1, 3, 3, 0, 0}, Row{"first clear", 3, 3, 4, 10, 0}, Row{"level 9", 9, 9, 10, 10, 3},
                Row{"no level chosen plays level 1", 0, 1, 2, 10, 0}, Row{"key absent reads as 1", 1, 0, 2, 10, 0}}) {
    Ending e(r.level, r.unlocked_before);
    e.stats(4, 0, 10, 3);  // 30 %: the small bonus and a red figure
    e.end(true);
    EXPECT_EQ(e.unlocked(), r.unlocked_after) << r.what;
    EXPECT_EQ(e.coins(), 10 + e.r->total_coins + r.bonus) << r.what;
    EXPECT_EQ(e.store->get_int("air_strike_count"), r.air_strikes) << r.what;
    EXPECT_EQ(Ending::text(e.success, "Card/Accuracy/Value")->color.g, 0.0f) << r.what;
  }
}

TEST(HudResult, ADefeatShowsTheFailurePanelAndSavesNothing) {
  Ending e(2, 2);
  e.stats(3, 1, 0, 0);  // not a single shot fired
  e.end(false);
  EXPECT_TRUE(e.fail->active_self());
  EXPECT_FALSE(e.success->active_self());
  EXPECT_EQ(e.coins(), 10);
  EXPECT_EQ(e.unlocked(), 2);
  EXPECT_EQ(e.r->accuracy(), 0);
  // The 3 kills and the head shot would have earned coins in a win, so this 0 shows that a defeat
  // works out no reward.
  EXPECT_EQ(Ending::text(e.success, "Card/Coins/Value")->text, "0");
  e.w.step();
  EXPECT_TRUE(e.heard("music_fail"));
}

// The end acts once, and the HUD reaches result mode one second of scaled time later.
TEST(HudResult, TheEndActsOnceAndResultModeFollowsASecondLater) {
  Ending e;
  e.stats(2, 0, 2, 2);
  e.r->game_is_ended(true);
  // Taken after the first verdict; the later calls, one of them a defeat, may change neither this
  // balance nor the recorded win.
  const int paid = e.coins();
  e.r->game_is_ended(false);
  e.r->game_is_ended(true);
  EXPECT_EQ(e.coins(), paid);
  EXPECT_TRUE(e.r->game_status);
  // At 60 frames a second, 50 frames fall short of the second and the 15 that follow pass it.
  e.w.step(50);
  EXPECT_NE(e.r->Mode, 2);
  EXPECT_FALSE(e.success->active_self()) << "the panel comes with result mode";
  e.w.step(15);
  EXPECT_EQ(e.r->Mode, 2);
  EXPECT_TRUE(e.success->active_self());
}

// From "player_won": the victory cue at once, "game_is_ended" 2.5 s later, the panel a second after.
TEST(HudResult, PlayerWonRunsTheWholeEndSequence) {
  Ending e;
  e.stats(5, 1, 6, 5);
  e.w->send_message(*e.hud, "player_won");
  e.w.step();
  EXPECT_TRUE(e.heard("voice_mission_accom_"));
  // About 2 s have now passed, short of the 2.5 s wait; the next 40 frames bring it to about 2.7
  // s.
  e.w.step(60 * 2);
  EXPECT_FALSE(e.r->is_game_ended);
  e.w.step(40);
  EXPECT_TRUE(e.r->is_game_ended);
  EXPECT_FALSE(e.success->active_self());
  e.w.step(60);
  EXPECT_TRUE(e.success->active_self());
  // The radio stops with the game.
  e.audio().clear();
  // heard() searches everything played since the last clear, so without that clear, radio lines
  // from before the end would count here.
  e.w.step(60 * 20);
  EXPECT_FALSE(e.heard("voice_random_"));
}

TEST(HudResult, DoublingByRewardedVideoPaysOnceAndNeverForADefeat) {
  Ending e;
  e.stats(6, 0, 6, 6);
  e.end(true);
  e.close_ad();
  // The balance includes the first-clear bonus but the doubling does not. If 26 were shown, the
  // balance would go from 46 to 72 and the panel would read 52.
  const int before = e.coins(), shown = e.r->total_coins;
  e.press(e.success, "Card/DoubleCoins");
  EXPECT_FALSE(Ending::part(e.success, "Card/DoubleCoins")->active_self()) << "the button hides at once";
  e.w.step(60 * 6);
  EXPECT_EQ(e.coins(), before + shown);
  EXPECT_EQ(e.r->total_coins, 2 * shown);
  EXPECT_TRUE(Ending::part(e.success, "Doubled")->active_self());
  EXPECT_EQ(Ending::text(e.success, "Doubled/Box/Amount")->text, std::to_string(2 * shown));
  // A stray second completion, or the HUD's operation called again, pays nothing more.
  auto* button = Ending::part(e.success, "Card/DoubleCoins")->get_component<reward_video_interface>();
  button->CompleteMethod(true, "house");
  e.r->reward_video_add_coins();
  EXPECT_EQ(e.coins(), before + shown);

  Ending lost;
  lost.stats(6, 0, 6, 6);
  lost.end(false);
  lost.r->reward_video_add_coins();
  EXPECT_EQ(lost.coins(), 10);
}

TEST(HudResult, ASkippedVideoPaysNothing) {
  Ending e;
  e.stats(6, 0, 6, 6);
  e.end(true);
  e.close_ad();
  const int before = e.coins();
  e.press(e.success, "Card/DoubleCoins");
  e.w.step(60);
  // This closes the video after about one second, where the doubling test lets it run for six.
  // close_ad() does nothing when no Close button is on screen.
  e.close_ad();
  e.w.step(60 * 10);
  EXPECT_EQ(e.coins(), before);
  EXPECT_FALSE(e.r->coins_doubled());
}

TEST(HudResult, SharingPaysOnlyForAShareThatWentOut) {
  Ending e;
  e.stats(1, 0, 1, 1);
  e.end(true);
  const int before = e.coins();
  // Switched on by hand because press_hud() insists that the button is active in the hierarchy.
  e.r->share_us_panel->set_active(true);
  e.press_hud(e.success, "ShareAsk/Box/Share", "share_game");
  EXPECT_EQ(e.coins(), before + 100);
  EXPECT_EQ(e.store->get_int("share_us_propmt"), 1);
  EXPECT_TRUE(Ending::part(e.success, "ShareAdded")->active_self());
  auto* sheet = sl::find_share(*e.w);
  ASSERT_EQ(sheet->records().size(), 1u);
  EXPECT_TRUE(sheet->records()[0].request.text.starts_with("Try this game as a challenge https://"));
  // Without a sharing component nothing is dereferenced and nothing is paid.
  e.w->destroy(*e.w->find("Sharing"));
  e.w.step();
  e.r->share_game();
  EXPECT_EQ(e.coins(), before + 100);
}

TEST(HudResult, TheRatingQuestionIsAskedFromTheThirdLevelOnUntilAnswered) {
  Ending e(3, 3);
  e.stats(1, 0, 1, 1);
  e.end(true);
  EXPECT_TRUE(e.r->rate_us_check_panel->active_self());
  e.press_hud(e.success, "RateCheck/Box/No", "yes_or_no", 0);
  EXPECT_EQ(e.store->get_int("yes_no_rate_us"), 0);
  EXPECT_FALSE(e.r->rate_us_check_panel->active_self());

  Ending again(4, 4);
  // Each Ending has its own in-memory store, so the No given above does not carry over and is
  // written here before the end is played.
  again.store->set_int("yes_no_rate_us", 0);
  again.stats(1, 0, 1, 1);
  again.end(true);
  EXPECT_FALSE(again.r->rate_us_check_panel->active_self());
  EXPECT_FALSE(again.r->rate_us_panel->active_self());
}

TEST(HudResult, NextWithoutALoadingScreenGoesStraightOnAndCountsTheLevel) {
  Ending e(2, 2);
  e.end(true);
  // Next must lift this hold, or the following level would begin with time stopped.
  e.w->clock().request(sl::ClockRequest::pause, 0);
  e.press_hud(e.success, "Card/Next", "next_button_pressed");
  EXPECT_EQ(GameManager::level_no, 3);
  EXPECT_TRUE(GameManager1::make_weapon_selection);
  EXPECT_EQ(e.w->time().time_scale, 1);
}

// From the verdict on the HUD neither fires nor pauses: "player_won" / "player_dead" set
// GameManager::game_over 2.5 s before "game_is_ended", and Escape or F in that window must not
// pause a finished mission or fire over it.
TEST(HudResult, FromTheVerdictOnNoShotAndNoPause) {
  struct Row {
    const char* what;
    bool verdict_only;
  };
  for (Row row : {Row{"between the verdict and the result", true}, Row{"over the result", false}}) {
    Ending e;
    // Set to playing by hand, so in the first row only game_over can make is_playing() false.
    e.r->Mode = 0;
    if (row.verdict_only) {
      GameManager::game_over = true;
    } else {
      e.end(true);
    }
    EXPECT_FALSE(e.r->is_playing()) << row.what;
    e.r->paused_btn_pressed();
    EXPECT_NE(e.r->Mode, 1) << row.what;
    // A pause could leave Mode alone and still hold the clock, so both are checked.
    EXPECT_FALSE(e.w->clock().holds(sl::ClockRequest::pause)) << row.what;
  }
}

// Scene "1" wires every button of both result panels (the templates leave the HUD's clicks to the
// scene), and every HUD call reaches the InGameGUI of the object tagged "ingamegui".
TEST(HudResult, TheGameplaySceneWiresEveryResultButton) {
  sl::test::TestWorld w(SCOPELINE_DEFAULT_CONTENT_DIR);
  auto store = sl::SettingsStore::open_in_memory();
  w->set_settings(store.get());
  w.load("1");
  sl::SceneObject* hud = w->find_with_tag("ingamegui");
  ASSERT_NE(hud, nullptr);
  int buttons = 0, hud_calls = 0;
  // A std::function, because the walk calls itself. A failed ASSERT inside leaves only the current
  // call, so the siblings are still visited.
  std::function<void(sl::Transform&, const std::string&)> walk = [&](sl::Transform& t, const std::string& path) {
    if (auto* b = t.object().get_component<sl::Button>()) {
      ++buttons;
      EXPECT_FALSE(b->on_click.empty()) << path << " does nothing";
      for (const sl::PersistentCall& c : b->on_click.calls) {
        ASSERT_TRUE(c.target) << path;
        if (c.component != "InGameGUI") continue;
        ++hud_calls;
        EXPECT_EQ(c.target.get(), hud) << path;
      }
    }
    for (size_t i = 0; i < t.child_count(); ++i) walk(*t.child(i), path + "/" + t.child(i)->object().name());
  };
  for (const char* panel : {"HUDCanvas/LevelSuccessPanel", "HUDCanvas/LevelFailPanel"}) {
    sl::SceneObject* root = w->find_path(panel);
    ASSERT_NE(root, nullptr) << panel;
    walk(root->transform(), panel);
  }
  // Lower bounds keep the walk from passing on empty panels, yet leave room for more buttons.
  EXPECT_GE(buttons, 15);
  EXPECT_GE(hud_calls, 13);
  auto* gui = hud->get_component<InGameGUI>();
  EXPECT_EQ(gui->level_success_panel.get(), w->find_path("HUDCanvas/LevelSuccessPanel"));
  EXPECT_EQ(gui->level_fail_panel.get(), w->find_path("HUDCanvas/LevelFailPanel"));
  EXPECT_NE(gui->game_end_total_coins.get(), nullptr);
  EXPECT_NE(gui->doubled_panel.get(), nullptr);
  // The store is declared after the world and so is destroyed first; the world has to drop its
  // pointer before that.
  w->set_settings(nullptr);
}

}  // namespace
