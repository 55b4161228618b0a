#include "engine/core/dump.h"
#include <nlohmann/json.hpp>
#include "ui_helpers.h"

namespace sl::test {

namespace {

// Screen points in ui_buttons (1280 x 720, canvas scale 1).
const Vec2 k_play{240, 360};
const Vec2 k_covered{940, 360};   // the button's centre, under Panel
const Vec2 k_locked{640, 110};
const Vec2 k_empty{640, 600};

struct ButtonScene {
  TestWorld w;
  Recorder* heard = nullptr;
  ButtonScene() {
    w.load("ui_buttons");
    w.step();
    heard = get<Recorder>(w, "Listener");
  }
};

}  // namespace

TEST(UiRaycast, TopMostTargetWins) {
  ButtonScene s;
  struct Case {
    Vec2 point;
    std::vector<std::string> hits;  // top-most first
  };
  const Case cases[] = {
      {k_play, {"Canvas/Play"}},  // the label is no raycast target
      {k_covered, {"Canvas/Panel", "Canvas/Covered"}},
      {{940 + 140, 360}, {"Canvas/Panel"}},  // beside the button, still on the panel
      {k_empty, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const UiHit& h : events(s.w).raycast_all(c.point)) got.push_back(s.w->path_of(*h.object));
    EXPECT_EQ(got, c.hits) << c.point.x << ", " << c.point.y;
  }
}

TEST(UiRaycast, SkipsHiddenTargetsAndSortsCanvases) {
  ButtonScene s;
  auto* panel = get<Image>(s.w, "Canvas/Panel");
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string top;
  };
  const Case cases[] = {
      {"panel not a raycast target", [&] { panel->raycast_target = false; }, "Canvas/Covered"},
      {"panel image disabled", [&] { panel->set_enabled(false); }, "Canvas/Covered"},
      {"panel object inactive", [&] { panel->object().set_active(false); }, "Canvas/Covered"},
  };
  for (const Case& c : cases) {
    ButtonScene fresh;
    panel = get<Image>(fresh.w, "Canvas/Panel");
    c.change();
    UiHit hit = events(fresh.w).raycast(k_covered);
    EXPECT_EQ(path_or_none(fresh.w, hit.object), c.top) << c.what;
  }

  // An overlay canvas made later covers the first one only while its sorting_order is not lower.
  SceneObject& overlay = s.w->create_object("Overlay");
  auto* canvas = overlay.add_component<Canvas>();
  SceneObject& shade = s.w->create_object("Shade", &overlay);
  shade.add_component<RectTransform>()->size_delta = {2000, 2000};
  shade.add_component<Image>();
  s.w.step();
  EXPECT_EQ(path_or_none(s.w, events(s.w).raycast(k_play).object), "Overlay/Shade");
  canvas->sorting_order = -1;
  EXPECT_EQ(path_or_none(s.w, events(s.w).raycast(k_play).object), "Canvas/Play");
}

TEST(UiEvents, ClickRunsPersistentCallsOfAnInteractableButtonOnly) {
  struct Case {
    const char* what;
    Vec2 press, release;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"tap on the button", k_play, k_play, {"int:7"}},
      {"tap on the label inside the button", k_play + Vec2(90, 30), k_play + Vec2(90, 30), {"int:7"}},
      {"released off the button", k_play, k_empty, {}},
      {"pressed elsewhere, released on it", k_empty, k_play, {}},
      {"button under a panel", k_covered, k_covered, {}},
      {"non-interactable button", k_locked, k_locked, {}},
  };
  for (const Case& c : cases) {
    ButtonScene s;
    down(s.w, c.press);
    up(s.w, c.release);
    EXPECT_EQ(s.heard->heard, c.heard) << c.what;
  }
}

TEST(UiEvents, PressedStateFollowsThePointer) {
  ButtonScene s;
  auto* play = get<Button>(s.w, "Canvas/Play");
  down(s.w, k_play);
  EXPECT_TRUE(play->is_pressed());
  EXPECT_EQ(play->current_color(), play->pressed_color);
  drag_to(s.w, k_empty);
  EXPECT_FALSE(play->is_pressed());
  drag_to(s.w, k_play);  // back over it: still a click
  EXPECT_TRUE(play->is_pressed());
  up(s.w, k_play);
  EXPECT_FALSE(play->is_pressed());
  EXPECT_EQ(s.heard->heard, std::vector<std::string>{"int:7"});
  EXPECT_EQ(get<Button>(s.w, "Canvas/Locked")->current_color(), play->disabled_color);
}

TEST(UiEvents, SelectionFollowsPressesAndDeactivation) {
  ButtonScene s;
  EventSystem& es = events(s.w);
  down(s.w, k_play);
  EXPECT_EQ(path_or_none(s.w, es.current_selected()), "Canvas/Play");  // on press, before release
  up(s.w, k_play);
  tap(s.w, k_empty);
  EXPECT_EQ(es.current_selected(), nullptr);

  tap(s.w, k_play);
  tap(s.w, k_locked);  // a non-interactable button takes no selection and drops the old one
  EXPECT_EQ(es.current_selected(), nullptr);

  tap(s.w, k_play);
  s.w->find_path("Canvas/Play")->set_active(false);
  EXPECT_EQ(es.current_selected(), nullptr);

  // Selection set by code is dropped when its object goes inactive too.
  SceneObject* panel = s.w->find_path("Canvas/Panel");
  es.set_selected(panel);
  s.w.step();
  EXPECT_EQ(es.current_selected(), panel);
  s.w->find_path("Canvas")->set_active(false);
  s.w.step();
  EXPECT_EQ(es.current_selected(), nullptr);
}

TEST(UiEvents, PointerOverUiPerFinger) {
  ButtonScene s;
  EventSystem& es = events(s.w);
  EXPECT_FALSE(es.is_pointer_over_ui());
  down(s.w, k_empty, 0);
  down(s.w, k_covered, 1);
  down(s.w, k_empty, 2);
  EXPECT_FALSE(es.is_pointer_over_ui());
  EXPECT_FALSE(es.is_pointer_over_ui(0));
  EXPECT_TRUE(es.is_pointer_over_ui(1));
  EXPECT_FALSE(es.is_pointer_over_ui(2));
  EXPECT_FALSE(es.is_pointer_over_ui(5));  // not down
  drag_to(s.w, k_locked, 0);
  EXPECT_TRUE(es.is_pointer_over_ui(-1));
  // Only finger 0 presses buttons.
  up(s.w, k_empty, 0);
  down(s.w, k_play, 3);
  up(s.w, k_play, 3);
  EXPECT_TRUE(s.heard->heard.empty());
}

TEST(UiEvents, ScriptedClicksGoThroughTheSameEventPath) {
  struct Case {
    const char* target;
    std::vector<std::string> heard;
    std::string failure;  // "" for none
  };
  const Case cases[] = {
      {"Canvas/Play", {"int:7"}, ""},
      // A script names the button: its label is no raycast target, so the button itself is on top.
      {"Canvas/Play/Label", {}, "click: 'Canvas/Play/Label' is covered by Canvas/Play"},
      {"Canvas/Covered", {}, "click: 'Canvas/Covered' is covered by Canvas/Panel"},
      {"Listener", {}, "click: 'Listener' is not a UI object"},
      {"Canvas/Locked", {}, ""},  // reaches the button, which does nothing
  };
  for (const Case& c : cases) {
    ButtonScene s;
    InputEvent click{InputEvent::Kind::click, s.w->time().unscaled_time, 0, {0, 0}, c.target};
    s.w->input().queue(click);
    s.w.step(3);
    EXPECT_EQ(s.heard->heard, c.heard) << c.target;
    EXPECT_EQ(s.w->failure().value_or(""), c.failure) << c.target;
  }
}

TEST(UiEvents, DumpShowsSelectionAndPointer) {
  ButtonScene s;
  down(s.w, k_play);
  Json d = make_dump(*s.w)["services"]["ui"];
  EXPECT_EQ(d["selected"], "Canvas/Play");
  EXPECT_EQ(d["pressed"], "Canvas/Play");
  EXPECT_EQ(d["pointer_over_ui"], true);
  up(s.w, k_play);
  s.w.step();  // the frame a finger lifts it still counts as over what it lifted from
  d = make_dump(*s.w)["services"]["ui"];
  EXPECT_EQ(d["pressed"], nullptr);
  EXPECT_EQ(d["pointer_over_ui"], false);
}

}  // namespace sl::test
