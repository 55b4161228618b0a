// The scope's zoom toggle (button and key Z) and the rounds display of the mission weapon.
#include "../frontend/hud_mission_fixture.h"

#include "engine/anim/animation.h"
#include "weapons/ContinuesZoomPressed.h"
#include "weapons/ammo_created.h"

using hud::Mission;

namespace {
ContinuesZoomPressed* zoom(Mission& m) { return m.get<ContinuesZoomPressed>("Canvas/Zoom"); }
}  // namespace

TEST(ZoomToggle, ButtonAndKeyZToggleTheScope) {
  Mission m;
  m.start_tap();
  ASSERT_NE(m.controller(), nullptr);
  // The steps run in order on one mission, so each expected value depends on the steps before it.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool zoomed;
  };
  // Zoom-out sets the state and does not toggle it, hence the second call in a row. A press of Z
  // in the pause must be dropped, not kept: replayed after resume, it would cancel the next press
  // and leave the scope off.
  const Step steps[] = {
      {"key Z", [&] { m.key("Z"); }, true},
      {"key Z again", [&] { m.key("Z"); }, false},
      {"the button", [&] { m.click("Canvas/Zoom"); }, true},
      {"the HUD's zoom-out", [&] { m.gui()->off_zoom(); }, false},
      {"zoom-out when already out", [&] { m.gui()->off_zoom(); }, false},
      {"key Z in the pause", [&] { m.gui()->paused_btn_pressed(); m.key("Z"); }, false},
      {"key Z after resume", [&] { m.gui()->resume_pressed(); m.key("Z"); }, true},
  };
  for (const Step& s : steps) {
    s.act();
    // The button and the controller each hold a flag of their own, and the two must agree after
    // every step.
    EXPECT_EQ(zoom(m)->zoomIn, s.zoomed) << s.what;
    EXPECT_EQ(m.controller()->isZooming, s.zoomed) << s.what;
  }
}

TEST(ZoomToggle, KeyZWaitsForTheStartTap) {
  Mission m;
  m.key("Z");
  EXPECT_FALSE(zoom(m)->zoomIn);
  EXPECT_FALSE(m.controller()->isZooming);
}

// A missing controller must not stop the button's own flag from toggling both ways.
TEST(ZoomToggle, WithoutAControllerOnlyTheFlagToggles) {
  Mission m(3);  // level 3 has no environment
  m.start_tap();
  ASSERT_EQ(m.controller(), nullptr);
  m.key("Z");
  EXPECT_TRUE(zoom(m)->zoomIn);
  m.key("Z");
  EXPECT_FALSE(zoom(m)->zoomIn);
  EXPECT_FALSE(zoom(m)->gameControllerScript);
}

TEST(AmmoDisplay, ShowsOneSpritePerRoundOfTheMagazine) {
  struct Case {
    int designer_magazine;  // the rifle template's magazine (the clip upgrade adds to it)
  };
  const Case cases[] = {{1}, {2}, {9}};
  for (const Case& c : cases) {
    Mission m(1, "hud_mission", c.designer_magazine);
    m.w.step();
    // Taken from the weapon in hand and not from the case, since the upgrade may have raised the
    // number.
    const int rounds = m.player()->current()->ammoCount;
    SCOPED_TRACE(rounds);
    auto* ammo = m.get<ammo_created>("Canvas/Ammo");
    EXPECT_EQ(ammo->total_ammo, rounds);
    // Two rounds show two sprites, while nine show all four, as there are no more. A count of zero
    // or less is also expected to show four.
    const int expect_shown = rounds <= 0 || rounds > 4 ? 4 : rounds;
    int visible = 0;
    for (const char* s : {"Canvas/Ammo/A1", "Canvas/Ammo/A2", "Canvas/Ammo/A3", "Canvas/Ammo/A4"}) visible += m.shown(s);
    EXPECT_EQ(visible, expect_shown);
    EXPECT_TRUE(m.shown("Canvas/Ammo/A1"));
  }
}

TEST(AmmoDisplay, ShotsAndReloadAnimateTheSprites) {
  Mission m;
  m.w.step();
  std::vector<sl::Animation*> sprites;
  std::string err;
  // One clip serves under both names, because the checks ask only which name is playing.
  auto clip = m.w->assets().load<sl::AnimationClip>("hud_flash", err);
  ASSERT_TRUE(clip) << err;
  for (const char* s : {"Canvas/Ammo/A1", "Canvas/Ammo/A2", "Canvas/Ammo/A3", "Canvas/Ammo/A4"}) {
    auto* a = m.get<sl::Animation>(s);
    a->add_clip(clip, "AmmoShoot");
    a->add_clip(clip, "AmmoReload");
    sprites.push_back(a);
  }
  auto* ammo = m.get<ammo_created>("Canvas/Ammo");
  const int rounds = ammo->total_ammo;
  // Two shots are checked on two different sprites, so at least two rounds are needed. With more
  // than four, the reload check could not tell loaded sprites from spare ones.
  ASSERT_GE(rounds, 2);
  ASSERT_LE(rounds, 4);

  m.start_tap();
  m.w.step(20, 0.02f);  // the fire permit
  m.key("F");
  EXPECT_EQ(ammo->ammo_fired, 1);
  EXPECT_TRUE(sprites[0]->is_playing("AmmoShoot"));
  EXPECT_FALSE(sprites[1]->is_playing("AmmoShoot"));
  m.key("F");
  EXPECT_TRUE(sprites[1]->is_playing("AmmoShoot"));

  // Firing past the list never reaches outside it.
  for (int i = 0; i < 6; ++i) ammo->shoot_btn_called();
  // The two shots and the six calls add up to 8: the counter runs on past the four sprites.
  EXPECT_EQ(ammo->ammo_fired, 8);

  ammo->reload_called();
  EXPECT_EQ(ammo->ammo_fired, 0);
  m.w.step(40, 0.02f);  // 0.8 s: not yet
  EXPECT_FALSE(sprites[0]->is_playing("AmmoReload"));
  // Brings the wait to 1.1 s, so the reload animation has to start between 0.8 s and 1.1 s after
  // the call.
  m.w.step(15, 0.02f);
  // With three rounds, the first three sprites play and the fourth stays still.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sprites[size_t(i)]->is_playing("AmmoReload"), i < rounds) << i;
  EXPECT_EQ(ammo->ammo_activated, rounds);
}
