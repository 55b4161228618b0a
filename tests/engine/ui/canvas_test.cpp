#include <cmath>

#include "ui_helpers.h"

namespace sl::test {

namespace {

void expect_rect(const Rect& r, float x, float y, float w, float h, const char* what) {
  const float e = 1e-2f;
  EXPECT_NEAR(r.x, x, e) << what;
  EXPECT_NEAR(r.y, y, e) << what;
  EXPECT_NEAR(r.width, w, e) << what;
  EXPECT_NEAR(r.height, h, e) << what;
}

}  // namespace

TEST(CanvasScale, LogAverageOfWidthAndHeightRatios) {
  struct Case {
    Vec2 screen;
    float match;
    float expected;
  };
  const Case cases[] = {
      {{1280, 720}, 0, 1},
      {{2560, 1440}, 0.5f, 2},
      {{1920, 1080}, 1, 1.5f},
      {{2560, 720}, 0, 2},                  // width only
      {{2560, 720}, 1, 1},                  // height only
      {{2560, 720}, 0.5f, std::sqrt(2.0f)}, // log average, not the plain average 1.5
      {{640, 1440}, 0.5f, 1},               // half as wide, twice as tall
      {{2340, 1080}, 1, 1.5f},              // a tall phone matched on height
      {{2340, 1080}, 0.25f, std::exp2(0.75f * std::log2(2340.0f / 1280) + 0.25f * std::log2(1.5f))},
      {{1280, 720}, 7, 1},                  // match outside 0..1 is clamped
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::scale_factor_for(c.screen, {1280, 720}, c.match), c.expected, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(CanvasScale, FollowsTheScreenSizeOfTheWorld) {
  TestWorld w;
  w.load("ui_rig");
  auto* canvas = get<Canvas>(w, "Rig/HUD");
  auto* corner = get<RectTransform>(w, "Rig/HUD/Corner");
  w->set_screen_size(2560, 1440);
  w.step();
  EXPECT_NEAR(canvas->scale_factor(), 2, 1e-5f);
  EXPECT_NEAR(canvas->transform().lossy_scale().x, 2, 1e-4f);
  expect_rect(corner->screen_rect(), 20, 20, 100, 60, "corner at 2x");
  canvas->match_width_or_height = 1;
  w->set_screen_size(1280, 1440);  // tall: height doubles, width stays
  w.step();
  EXPECT_NEAR(canvas->scale_factor(), 2, 1e-5f);
  EXPECT_NEAR(canvas->size().x, 640, 1e-3f);
}

// The HUD canvas sits under a moved, turned and scaled rig: its children must still land on
// their screen points, and stay there when the rig moves again.
TEST(CanvasLayout, ChildrenSitOnScreenPointsWhateverTheParentDoes) {
  TestWorld w;
  w.load("ui_rig");
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    auto* hud = w->find_path("Rig/HUD");
    EXPECT_NEAR(glm::length(hud->transform().position() - Vec3(640, 360, 0)), 0, 1e-2f);
    EXPECT_NEAR(quat_angle(hud->transform().rotation(), quat_identity()), 0, 1e-2f);
    expect_rect(get<RectTransform>(w, "Rig/HUD/Marker")->screen_rect(), 720, 300, 40, 20, "marker");
    expect_rect(get<RectTransform>(w, "Rig/HUD/Corner")->screen_rect(), 10, 10, 50, 30, "corner");
    expect_rect(get<RectTransform>(w, "Rig/HUD/Frame")->screen_rect(), 10, 10, 1260, 700, "stretched frame");
    expect_rect(get<RectTransform>(w, "Rig/HUD/Frame/TopRight")->screen_rect(), 1210, 670, 60, 40, "top right of the frame");
    Vec3 marker = w->find_path("Rig/HUD/Marker")->transform().position();
    EXPECT_NEAR(marker.x, 740, 1e-2f);
    EXPECT_NEAR(marker.y, 310, 1e-2f);
  };
  w.step();
  check("after the first frame");
  Transform& rig = w->find_path("Rig")->transform();
  rig.set_position({-300, 40, 900});
  rig.set_euler_angles({-35, 200, 15});
  w.step();
  check("after the rig moved and turned");
}

// Placing a marker at a screen point is setting its position; the layout must keep it, even when
// the rig carried the canvas away before the code wrote the point.
TEST(CanvasLayout, KeepsPositionsWrittenByCode) {
  struct Case {
    const char* how;
    bool move_rig_first;
    bool from_screen_helper;
  };
  const Case cases[] = {{"transform, canvas in place", false, false},
                        {"transform, rig moved first", true, false},
                        {"helper, rig moved first", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TestWorld w;
    w.load("ui_rig");
    w.step();
    if (c.move_rig_first) {
      Transform& rig = w->find_path("Rig")->transform();
      rig.set_position({12, -7, 30});
      rig.rotate({0, 90, 20});
    }
    auto* marker = get<RectTransform>(w, "Rig/HUD/Marker");
    if (c.from_screen_helper) marker->set_position_from_screen({200, 500});
    else marker->transform().set_position({200, 500, 0});
    w.step(3);
    Vec3 p = marker->transform().position();
    EXPECT_NEAR(p.x, 200, 1e-2f);
    EXPECT_NEAR(p.y, 500, 1e-2f);
    EXPECT_NEAR(marker->anchored_position.x, 200 - 640, 1e-2f);
    EXPECT_NEAR(marker->anchored_position.y, 500 - 360, 1e-2f);
    // And a later anchored_position from code wins again.
    marker->set_anchored_position({0, 0});
    w.step();
    EXPECT_NEAR(marker->transform().position().x, 640, 1e-2f);
  }
}

TEST(CanvasLayout, ScreenPointHitsRespectRotation) {
  TestWorld w;
  w.load("ui_rig");
  auto* marker = get<RectTransform>(w, "Rig/HUD/Marker");  // 40 x 20 around (740, 310)
  marker->transform().set_local_rotation(quat_from_euler({0, 0, 90}));
  w.step();
  EXPECT_TRUE(marker->contains_screen_point({740, 328}));   // inside once turned upright
  EXPECT_FALSE(marker->contains_screen_point({758, 310}));  // inside only before the turn
  expect_rect(marker->screen_rect(), 730, 290, 20, 40, "turned bounds");
  EventSystem& es = events(w);
  EXPECT_EQ(path_or_none(w, es.raycast({740, 328}).object), "Rig/HUD/Marker");
  EXPECT_EQ(es.raycast({758, 310}).object, nullptr);
}

TEST(CanvasLayout, BadCanvasValuesAreReportedAndReplaced) {
  TestWorld w;
  SceneObject& o = w->create_object("HUD");
  o.set_active(false);
  auto* c = o.add_component<Canvas>();
  c->reference_resolution = {0, 720};
  c->match_width_or_height = 3;
  int errors = log::error_count();
  o.set_active(true);
  EXPECT_EQ(log::error_count(), errors + 2);
  EXPECT_EQ(c->reference_resolution, Vec2(1280, 720));
  EXPECT_EQ(c->match_width_or_height, 1);
  const auto& lines = log::captured();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("HUD"), std::string::npos) << lines.back();
}

}  // namespace sl::test
