// The rifle's fire and zoom input: the hold-to-fire button, the zoom toggle button and the keys.
#include "rifle_range.h"

#include "engine/ui/canvas.h"
#include "frontend/InGameGUI.h"
#include "weapons/FPSInputController.h"
#include "weapons/continous_clicked.h"

using rifle::Range;

namespace {

sl::Vec2 centre_of(Range& r, const std::string& path) {
  return r.get<sl::RectTransform>(path)->screen_rect().center();
}

void touch(Range& r, sl::InputEvent::Kind kind, sl::Vec2 at, int id = 0) {
  r.w->input().queue(sl::InputEvent{kind, r.w->time().unscaled_time, id, at});
}

}  // namespace

TEST(continous_clicked, HoldingTheButtonFiresAsFastAsTheRifleAllows) {
  Range r(4, 30);
  r.aim(rifle::k_sky);
  const sl::Vec2 fire = centre_of(r, "Canvas/Fire");
  touch(r, sl::InputEvent::Kind::touch_down, fire);
  // 3 s held: a shot, then one after every 0.8 s cooldown.
  r.wait(3);
  EXPECT_EQ(r.gun()->AmmoIn, 26);
  touch(r, sl::InputEvent::Kind::touch_up, fire);
  r.wait(2);
  EXPECT_EQ(r.gun()->AmmoIn, 26) << "released, it stops";
}

TEST(continous_clicked, WithoutAPlayerItSaysSo) {
  Range r;
  r.remove("Player");
  sl::SceneObject& button = r.w->create_object("LateFire");
  button.add_component<continous_clicked>();
  r.w.step();
  EXPECT_TRUE(rifle::logged("Player object is not found"));
}

TEST(FPSInputController, ZoomButtonAndKeysReachTheRifle) {
  Range r(4, 30);
  r.aim(rifle::k_sky);
  const size_t sounds = r.sent("zoom_pressed", "Player/Pivot/Camera").size();
  r.w->input().queue(sl::InputEvent{sl::InputEvent::Kind::click, r.w->time().unscaled_time, 0, {0, 0}, "Canvas/ZoomToggle"});
  r.w.step(3);
  EXPECT_TRUE(Gun::Zooming);
  EXPECT_EQ(r.sent("zoom_pressed", "Player/Pivot/Camera").size(), sounds + 1) << "the main camera plays the zoom sound";

  // The kill camera's "zoom_pressed" to the rig toggles it as well.
  r.w->send_message(*r.w->find_path("Player"), "zoom_pressed");
  EXPECT_FALSE(Gun::Zooming);

  auto key = [&](const char* name, float hold) {
    r.w->input().queue(sl::InputEvent{sl::InputEvent::Kind::key_down, r.w->time().unscaled_time, 0, {0, 0}, name});
    r.wait(hold);
    r.w->input().queue(sl::InputEvent{sl::InputEvent::Kind::key_up, r.w->time().unscaled_time, 0, {0, 0}, name});
    r.w.step();
  };
  key("Z", 0.02f);
  EXPECT_TRUE(Gun::Zooming);
  key("F", 1.0f);
  EXPECT_EQ(r.gun()->AmmoIn, 28) << "held F fires like the held button";
}

TEST(FPSInputController, KeysWaitWhileTheMissionIsNotPlaying) {
  Range r(4, 30, 1, "rifle_range");
  // The HUD of the range has no InGameGUI; give it one and pause.
  auto* gui = r.w->find_path("HUD")->add_component<InGameGUI>();
  r.w.step();
  gui->Mode = 1;
  r.w->input().queue(sl::InputEvent{sl::InputEvent::Kind::key_down, r.w->time().unscaled_time, 0, {0, 0}, "F"});
  r.wait(0.5f);
  EXPECT_EQ(r.gun()->AmmoIn, 30);
}
