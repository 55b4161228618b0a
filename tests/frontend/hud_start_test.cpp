// Mission start: the environment chosen by the level number, the freeze behind the start panel,
// and the start tap.
#include "frontend/hud_mission_fixture.h"

#include "actors/array_start_pos.h"

using hud::Mission;

TEST(HudStart, LevelNumberChoosesTheEnvironment) {
  struct Case {
    int level;            // GameManager.level_no when the scene opens
    int played;           // the level written back
    bool cloned;          // an environment was cloned
    sl::Vec3 at;          // where it stands
    const char* log;      // a line expected in the log, or ""
  };
  const Case cases[] = {
      {0, 1, true, {5, 0, 7}, ""},  // no level chosen yet: level 1
      {1, 1, true, {5, 0, 7}, ""},
      {2, 2, true, {0, 0, 0}, "no placement for level 2"},  // the pose list is shorter
      {3, 3, false, {}, "no environment for level 3"},       // an empty slot
      {4, 1, true, {5, 0, 7}, "level number is greater than what we have made"},
      {-2, 1, true, {5, 0, 7}, "level number is greater than what we have made"},
  };
  for (const Case& c : cases) {
    Mission m(c.level);
    SCOPED_TRACE(c.level);
    EXPECT_EQ(GameManager::level_no, c.played);
    EXPECT_EQ(m.starter()->level_no, c.played);
    EXPECT_EQ(m.gui()->level_no, c.played);
    sl::SceneObject* env = m.w->find_with_tag("env");
    ASSERT_EQ(env != nullptr, c.cloned);
    if (*c.log) {
      EXPECT_TRUE(hud::logged(c.log));
    }
    if (!env) continue;
    EXPECT_NEAR(sl::distance(env->transform().position(), c.at), 0, 1e-4);
    auto* record = env->get_component<array_start_pos>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->enemy_prefab.size(), 2u);
    EXPECT_EQ(record->civilians.size(), 1u);
    EXPECT_TRUE(record->cut_scene_player);
    // The HUD and the zoom button find the cloned controller.
    EXPECT_EQ(m.gui()->gameControllerScript.get(), m.controller());
  }
}

TEST(HudStart, TimeStandsStillUntilTheStartTap) {
  Mission m;
  EXPECT_EQ(m.time_scale(), 0);
  EXPECT_EQ(m.gui()->Mode, -1);
  EXPECT_FALSE(m.gui()->can_fire);
  EXPECT_TRUE(m.shown("Canvas/StartPanel"));
  EXPECT_FALSE(m.shown("Canvas/PauseButton"));  // a start object
  m.w.step(60);  // frozen time: nothing moves on by itself
  EXPECT_EQ(m.gui()->Mode, -1);
  EXPECT_FALSE(m.gui()->can_fire);

  m.start_tap();
  EXPECT_EQ(m.time_scale(), 1);
  EXPECT_EQ(m.gui()->Mode, 0);
  EXPECT_FALSE(m.shown("Canvas/StartPanel"));
  EXPECT_TRUE(m.shown("Canvas/PauseButton"));
  EXPECT_FALSE(m.starter()->enabled());
  EXPECT_TRUE(hud::logged("tut_manager not found"));

  // Firing is allowed 0.3 s of play after the tap.
  EXPECT_FALSE(m.gui()->can_fire);
  m.w.step(12, 0.02f);
  EXPECT_FALSE(m.gui()->can_fire);
  m.w.step(4, 0.02f);
  EXPECT_TRUE(m.gui()->can_fire);
}

TEST(HudStart, SecondStartTapDoesNothing) {
  Mission m;
  m.start_tap();
  m.gui()->paused_btn_pressed();
  m.w->call(*m.starter(), "start_the_game");  // a stray second tap: the pause holds
  EXPECT_EQ(m.time_scale(), 0);
  EXPECT_EQ(m.gui()->Mode, 1);
  m.gui()->resume_pressed();
  m.starter()->set_enabled(true);  // re-enabled after the start: the mission keeps playing
  EXPECT_EQ(m.gui()->Mode, 0);
  EXPECT_EQ(m.time_scale(), 1);
}

TEST(HudStart, OwnInterstitialTurnAlternatesEveryMissionStart) {
  {
    Mission m;  // the first start since the app started: no own interstitial, the turn is set
    EXPECT_TRUE(game_starter::toggle);
  }
  // The flag lives for the process: the next mission start of the same run clears it.
  sl::test::TestWorld w;
  game_starter::toggle = true;
  w.load("hud_mission");
  w.step();
  EXPECT_FALSE(game_starter::toggle);
}
