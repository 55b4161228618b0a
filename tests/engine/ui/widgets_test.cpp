/*
 * Drives the image, slider, scroll rect, GUI texture and UI asset loading through a test world and
 * checks the rectangles, values and messages that result. The widget tests each build a
 * WidgetScene, which loads the fixture scene and runs a frame before a test touches it. The
 * pointer helpers queue one finger event and run one frame, so an expectation after them sees a
 * finished frame. Slider, list and item button calls all land in one Recorder list, so its order
 * and length show which events fired and which did not.
 */
#include <cmath>

#include "engine/ui/gui_texture.h"
#include "ui_helpers.h"

namespace sl::test {

namespace {

// The scene in w holds the recorder; heard is only borrowed, and it is null when the lookup fails,
// because get reports that without stopping the test.
struct WidgetScene {
  TestWorld w;
  Recorder* heard = nullptr;
  WidgetScene() {
    w.load("ui_widgets");
    w.step();
    heard = get<Recorder>(w, "Listener");
  }
};

void expect_rect(const Rect& r, const Rect& e, const std::string& what) {
  EXPECT_NEAR(r.x, e.x, 1e-3f) << what;
  EXPECT_NEAR(r.y, e.y, 1e-3f) << what;
  EXPECT_NEAR(r.width, e.width, 1e-3f) << what;
  EXPECT_NEAR(r.height, e.height, 1e-3f) << what;
}

}  // namespace

// Rects are x, y, width, height around the pivot. Origin 0 fills from the low edge and 1 from the
// high edge: a vertical fill of 0.25 is 5 of 20 high, so from origin 1 it starts at 10 - 5 = 5.
TEST(UiImage, FilledRectCoversTheFilledShare) {
  WidgetScene s;
  auto* bar = get<Image>(s.w, "Canvas/Bar");  // 200 x 20, pivot in the middle, loaded at 0.5
  expect_rect(bar->filled_rect(), {-100, -10, 100, 20}, "as loaded");
  struct Case {
    ImageType type;
    FillMethod method;
    int origin;
    float amount;
    Rect expected;
  };
  const Case cases[] = {
      {ImageType::filled, FillMethod::horizontal, 0, 0.5f, {-100, -10, 100, 20}},
      {ImageType::filled, FillMethod::horizontal, 1, 0.5f, {0, -10, 100, 20}},
      {ImageType::filled, FillMethod::vertical, 0, 0.25f, {-100, -10, 200, 5}},
      {ImageType::filled, FillMethod::vertical, 1, 0.25f, {-100, 5, 200, 5}},
      {ImageType::filled, FillMethod::horizontal, 0, 1.7f, {-100, -10, 200, 20}},  // clamped
      {ImageType::filled, FillMethod::horizontal, 0, -2, {-100, -10, 0, 20}},
      {ImageType::filled, FillMethod::radial_360, 0, 0.5f, {-100, -10, 200, 20}},  // the renderer cuts the wedge
      {ImageType::simple, FillMethod::horizontal, 0, 0.5f, {-100, -10, 200, 20}},  // only filled images fill
  };
  // The rows share one image, so each row sets all four inputs and does not depend on the row
  // before it.
  for (const Case& c : cases) {
    bar->image_type = c.type;
    bar->fill_method = c.method;
    bar->fill_origin = c.origin;
    bar->set_fill_amount(c.amount);
    expect_rect(bar->filled_rect(), c.expected,
                fmt::format("type {} method {} origin {} amount {}", int(c.type), int(c.method), c.origin, c.amount));
  }
  // preserve_aspect fits the 4 x 2 sprite (from its .json) inside the 200 x 20 rect.
  bar->image_type = ImageType::simple;
  // The scale is the smaller of 200 / 4 and 20 / 2, so 10: the sprite becomes 40 x 20 and stays
  // centred on the pivot.
  bar->preserve_aspect = true;
  expect_rect(bar->draw_rect(), {-20, -10, 40, 20}, "aspect kept");
}

// The value is clamped and rounded first and compared with the old one after that, so 5.2 in whole
// numbers ends at 5 and notifies nobody. NaN ends at the minimum, 0, and does count as a change
// from 5.
TEST(UiSlider, SetValueClampsRoundsAndNotifiesOnChange) {
  struct Case {
    bool whole;
    float set;
    float expected;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {false, 7.25f, 7.25f, {"float:7.25"}},
      {false, 12, 10, {"float:10"}},
      {false, -3, 0, {"float:0"}},
      {false, 5, 5, {}},  // unchanged: no call
      {false, NAN, 0, {"float:0"}},
      {true, 3.4f, 3, {"float:3"}},
      {true, 5.2f, 5, {}},  // rounds back to the current value
  };
  for (const Case& c : cases) {
    // A fresh scene for each row puts the slider back at 5 and empties the recorder, which the
    // unchanged rows rely on.
    WidgetScene s;
    auto* slider = get<Slider>(s.w, "Canvas/Volume");  // 0..10 at 5
    slider->whole_numbers = c.whole;
    slider->set_value(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.set;
    EXPECT_EQ(s.heard->heard, c.heard) << c.set;
    // The fill's right anchor is the value's share of the 0..10 range, so 7.25 gives 0.725.
    EXPECT_FLOAT_EQ(get<RectTransform>(s.w, "Canvas/Volume/Fill Area/Fill")->anchor_max.x, c.expected / 10) << c.set;
  }
}

TEST(UiSlider, ArgumentOfAPersistentCallWinsOverTheValue) {
  WidgetScene s;
  auto* slider = get<Slider>(s.w, "Canvas/Volume");
  // The loaded call passes the slider's value on until it gets an argument of its own. With 3
  // fixed here it reports 3 although the slider goes to 8, while the added call has an empty
  // argument and receives the 8, as an int. Calls run in list order.
  slider->on_value_changed.calls[0].argument = 3;
  slider->on_value_changed.calls.push_back(PersistentCall{&s.heard->object(), "take_int", {}, ""});
  slider->set_value(8);
  EXPECT_EQ(s.heard->heard, (std::vector<std::string>{"float:3", "int:8"}));
}

TEST(UiSlider, PointerDragSetsTheValue) {
  WidgetScene s;
  auto* slider = get<Slider>(s.w, "Canvas/Volume");  // track 440..840 at y 560, handle at 640
  auto* handle = get<RectTransform>(s.w, "Canvas/Volume/Handle Area/Handle");
  down(s.w, {740, 560});  // on the track: jumps there
  // (740 - 440) / 400 is 0.75 of the track, so 7.5 on the 0..10 range.
  EXPECT_FLOAT_EQ(slider->value(), 7.5f);
  drag_to(s.w, {2000, 560});
  EXPECT_FLOAT_EQ(slider->value(), 10);
  EXPECT_NEAR(handle->screen_rect().center().x, 840, 1e-2f);  // laid out after the drag
  drag_to(s.w, {540, 900});
  up(s.w, {540, 900});
  // Only x counts: 540 is a quarter of the track even though y 900 is far off it. The release at
  // the same point changes nothing, so three values are heard, not four.
  EXPECT_FLOAT_EQ(slider->value(), 2.5f);
  EXPECT_EQ(s.heard->heard, (std::vector<std::string>{"float:7.5", "float:10", "float:2.5"}));
  EXPECT_EQ(path_or_none(s.w, events(s.w).current_selected()), "Canvas/Volume");

  // Grabbing the handle off-centre keeps the offset instead of jumping.
  down(s.w, {545, 560});
  // The handle's centre is at 540, so the press at 545 is 5 to its right. With that offset kept, a
  // finger at 645 puts the handle at 640, the middle of the track.
  EXPECT_FLOAT_EQ(slider->value(), 2.5f);
  drag_to(s.w, {645, 560});
  EXPECT_FLOAT_EQ(slider->value(), 5);
  up(s.w, {645, 560});

  // A slider that is not interactable ignores the press on the track as well as the drag after it.
  slider->interactable = false;
  down(s.w, {800, 560});
  drag_to(s.w, {820, 560});
  EXPECT_FLOAT_EQ(slider->value(), 5);
}

TEST(UiScrollRect, DragMovesContentAndTakesThePressFromButtons) {
  WidgetScene s;
  auto* list = get<ScrollRect>(s.w, "Canvas/List");  // viewport 490..790 x 160..360, content 600 high
  EXPECT_NEAR(list->normalized_position().y, 1, 1e-4f);  // at the top
  down(s.w, {640, 325});                                 // on the item button
  drag_to(s.w, {640, 330});                              // under the drag threshold
  EXPECT_FALSE(list->is_dragging());
  drag_to(s.w, {640, 425});
  EXPECT_TRUE(list->is_dragging());
  // The content can travel 600 - 200 = 400. The drag is measured from the press at 325, not from
  // where it passed the threshold, so it moves 100 and the position is 1 - 100 / 400.
  EXPECT_NEAR(list->normalized_position().y, 0.75f, 1e-4f);
  EXPECT_NEAR(get<RectTransform>(s.w, "Canvas/List/Content/Item")->screen_rect().center().y, 425, 1e-2f);
  drag_to(s.w, {700, 2000});  // far past the end: clamped, and never sideways
  EXPECT_NEAR(list->normalized_position().y, 0, 1e-4f);
  EXPECT_NEAR(get<RectTransform>(s.w, "Canvas/List/Content")->screen_rect().x, 490, 1e-2f);
  up(s.w, {700, 2000});
  EXPECT_FALSE(list->is_dragging());
  EXPECT_EQ(s.heard->heard, (std::vector<std::string>{"ping", "int:9"}));  // begin and end, no click on the item

  // The content stays where it was dragged through later layouts, and code can scroll it.
  s.w.step(2);
  EXPECT_NEAR(list->normalized_position().y, 0, 1e-4f);
  list->set_normalized_position({0, 0.5f});
  s.w.step();
  EXPECT_NEAR(list->normalized_position().y, 0.5f, 1e-4f);
  // The tap point is read after the step, because scrolling has moved the item away from where it
  // was first pressed.
  tap(s.w, get<RectTransform>(s.w, "Canvas/List/Content/Item")->screen_rect().center());
  EXPECT_EQ(s.heard->heard.back(), "int:4");  // a tap without a drag still clicks
}

TEST(UiGuiTexture, HitTestUsesViewportPositionAndPixelInset) {
  TestWorld w;
  SceneObject& o = w->create_object("Crosshair");
  auto* tex = o.add_component<GUITexture>();
  o.transform().set_position({0.5f, 0.25f, 0});  // (640, 180) on 1280 x 720
  tex->pixel_inset = {-32, -16, 64, 32};
  // The position scales to (640, 180) and the inset is added to that, giving 640 - 32 = 608 and
  // 180 - 16 = 164.
  Rect r = tex->get_screen_rect();
  EXPECT_EQ(r, (Rect{608, 164, 64, 32}));
  struct Case {
    Vec2 point;
    bool hit;
  };
  // Edges count as hits on both sides: 608 + 64 = 672 and 164 + 32 = 196 still hit, one pixel
  // further misses.
  const Case cases[] = {{{640, 180}, true}, {{608, 164}, true}, {{672, 196}, true}, {{607, 180}, false}, {{640, 197}, false}};
  for (const Case& c : cases) EXPECT_EQ(tex->hit_test(c.point), c.hit) << c.point.x << ", " << c.point.y;
  // No frame runs after the resize, so the rect has to come from the current screen size at each
  // call.
  w->set_screen_size(640, 360);  // follows the screen: now at (320, 90)
  EXPECT_TRUE(tex->hit_test({320, 90}));
  EXPECT_FALSE(tex->hit_test({640, 180}));
  tex->set_enabled(false);
  EXPECT_FALSE(tex->hit_test({320, 90}));
}

TEST(UiFiles, BadUiInputIsReportedWithFileAndPlace) {
  struct Case {
    const char* scene;
    std::vector<const char*> fragments;
  };
  const Case cases[] = {
      {"ui_bad_enum", {"ui_bad_enum.json", "Canvas/Bar", "Image.type", "got \"stretched\"", "\"simple\", \"sliced\", \"filled\""}},
      {"ui_missing_sprite", {"ui_missing_sprite.json", "Canvas/Icon", "sprites/ui_nope.png: no such file"}},
      {"ui_bad_sprite", {"Canvas/Icon", "sprites/ui_bad_border.json: border"}},
  };
  for (const Case& c : cases) {
    TestWorld w;
    std::vector<std::string> errors = w->check_scene(c.scene);
    // Exactly one error is expected per scene, and the assert also keeps errors[0] below from
    // reading an empty list.
    ASSERT_EQ(errors.size(), 1u) << c.scene;
    for (const char* f : c.fragments) EXPECT_NE(errors[0].find(f), std::string::npos) << errors[0] << " lacks " << f;
  }
}

TEST(UiFiles, SpriteKeepsNameFileAndBorder) {
  TestWorld w;
  std::string err;
  Asset<Sprite> s = w->assets().load<Sprite>("ui_box", err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->file.filename(), "ui_box.png");
  EXPECT_EQ(s->border, Vec4(1, 1, 1, 1));
  EXPECT_EQ(s->size, Vec2(4, 2));
  // Assets are asked for by plain name; a path that climbs out of the folder is refused with a
  // message.
  EXPECT_FALSE(w->assets().load<Sprite>("../scenes/ui_buttons", err));
  EXPECT_NE(err.find("plain name"), std::string::npos) << err;
}

}  // namespace sl::test
