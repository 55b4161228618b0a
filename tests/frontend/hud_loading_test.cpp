// Restart and home go through the loading screen: a background load with a padded percentage.
#include "frontend/hud_mission_fixture.h"

#include <regex>

#include "frontend/loading_text.h"

using hud::Mission;

TEST(HudLoading, RestartReloadsTheMissionThroughTheLoadingScreen) {
  Mission m;
  m.start_tap();
  m.click("Canvas/PauseButton");
  const uint64_t old_hud = m.gui()->object().serial();
  m.click("Canvas/PausePanel/Restart");
  EXPECT_EQ(m.sent("start_loading_loaded", "Canvas/Loading").size(), 1u);
  EXPECT_EQ(m.time_scale(), 0);  // nothing of the mission runs behind the loading screen
  EXPECT_FALSE(m.shown("Canvas/Loading/Tip"));

  // Watch the percentage, frame by frame, until the scene switches.
  std::vector<std::string> shown;
  for (int frame = 0; frame < 120 && m.gui() && m.gui()->object().serial() == old_hud; ++frame) {
    m.w.step();
    if (auto* text = m.get<sl::Text>("Canvas/Loading/Percent")) shown.push_back(text->text);
  }
  ASSERT_NE(m.gui(), nullptr);
  EXPECT_NE(m.gui()->object().serial(), old_hud);
  EXPECT_EQ(m.w->active_scene(), "hud_mission");
  // A fresh mission: frozen behind its start panel again.
  EXPECT_EQ(m.gui()->Mode, -1);
  EXPECT_EQ(m.time_scale(), 0);

  const std::regex percent("[0-9]{1,2}%|100%");
  int at_99 = 0;
  for (auto& s : shown) {
    if (s.empty()) continue;
    EXPECT_TRUE(std::regex_match(s, percent)) << s;
    if (s == "99%") ++at_99;
  }
  EXPECT_EQ(at_99, 15);  // the 99 % step lasts 15 frames
}

TEST(HudLoading, HomeAsksForTheMainMenu) {
  Mission m;
  m.start_tap();
  m.click("Canvas/PauseButton");
  m.click("Canvas/PausePanel/Home");
  EXPECT_EQ(m.sent("start_loading", "Canvas/Loading"), (std::vector<std::string>{"\"main_menu\""}));
  // The menus are not part of these fixtures: a clear error, and the pause stays a pause: the
  // mission must not run on under the panel (a runner would escape behind it).
  EXPECT_TRUE(hud::logged("scene not found: 'main_menu'"));
  m.w.step(30);
  EXPECT_EQ(m.w->active_scene(), "hud_mission");
  EXPECT_FALSE(m.shown("Canvas/Loading"));
  EXPECT_TRUE(m.shown("Canvas/PausePanel"));
  EXPECT_EQ(m.time_scale(), 0);
  EXPECT_EQ(m.gui()->Mode, 1);
  m.click("Canvas/PausePanel/Resume");
  EXPECT_EQ(m.time_scale(), 1);
}

TEST(HudLoading, NamedSceneLoadsAndASecondRequestWaits) {
  Mission m;
  sl::SceneObject* screen = m.w->find_path("Canvas/Loading");
  screen->set_active(true);
  m.w->send_message(*screen, "start_loading", std::string("hud_other"), sl::Receiver::required);
  m.w->send_message(*screen, "start_loading", std::string("hud_mission"), sl::Receiver::required);
  m.w.step(60);
  EXPECT_EQ(m.w->active_scene(), "hud_other");
}

TEST(HudLoading, WithoutALoadingScreenRestartStillReloads) {
  Mission m;
  m.start_tap();
  m.gui()->loading_obj = nullptr;
  const uint64_t old_hud = m.gui()->object().serial();
  m.gui()->restart_btn_pressed();
  m.w.step(2);
  ASSERT_NE(m.gui(), nullptr);
  EXPECT_NE(m.gui()->object().serial(), old_hud);
}
