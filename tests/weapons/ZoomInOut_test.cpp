// The scope's step buttons: a press shows the held picture, the release steps the zoom index.
#include "rifle_range.h"

#include "engine/ui/gui_texture.h"

using rifle::Range;

namespace {
void tap(Range& r, sl::Vec2 at) {
  r.w->input().queue(sl::InputEvent{sl::InputEvent::Kind::touch_down, r.w->time().unscaled_time, 0, at});
  r.w.step();
  r.w->input().queue(sl::InputEvent{sl::InputEvent::Kind::touch_up, r.w->time().unscaled_time, 0, at});
  r.w.step();
}
const sl::Vec2 k_in{1152, 360}, k_out{1152, 216};  // the buttons' centres on 1280 x 720
}  // namespace

TEST(ZoomInOut, StepsStopAtThreeAndAtZero) {
  Range r;
  auto* in = r.get<sl::GUITexture>("ZoomIn");
  EXPECT_EQ(in->texture, "zoom_in");
  r.w->input().queue(sl::InputEvent{sl::InputEvent::Kind::touch_down, r.w->time().unscaled_time, 0, k_in});
  r.w.step();
  EXPECT_EQ(in->texture, "zoom_in_held");
  EXPECT_EQ(Gun::IndexZoom, 0) << "the step comes with the release";
  r.w->input().queue(sl::InputEvent{sl::InputEvent::Kind::touch_up, r.w->time().unscaled_time, 0, k_in});
  r.w.step();
  EXPECT_EQ(in->texture, "zoom_in");
  EXPECT_EQ(Gun::IndexZoom, 1);
  // The rifle lists three steps, but the button goes to 3 whatever the list.
  for (int i = 0; i < 5; ++i) tap(r, k_in);
  EXPECT_EQ(Gun::IndexZoom, 3);
  for (int i = 0; i < 5; ++i) tap(r, k_out);
  EXPECT_EQ(Gun::IndexZoom, 0);
  tap(r, {640, 360});
  EXPECT_EQ(Gun::IndexZoom, 0) << "a tap elsewhere is not the button";
}
