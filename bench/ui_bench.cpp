// UI costs per frame: the pointer raycast over a HUD-sized tree of 200 widgets, and the layout
// pass that runs twice a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

namespace {

// 20 panels of 9 buttons with a label each (200 raycast targets with the panels and 20 labels
// that take no presses), in a 5 x 4 grid over a 1280 x 720 screen.
struct HudWorld {
  HudWorld() {
    sl::WorldConfig cfg;
    cfg.content_dir = SCOPELINE_TEST_FIXTURES;
    world = std::make_unique<sl::World>(cfg);
    sl::SceneObject& root = world->create_object("Canvas");
    root.add_component<sl::Canvas>();
    for (int p = 0; p < 20; ++p) {
      sl::SceneObject& panel = world->create_object("Panel", &root);
      auto* pr = panel.add_component<sl::RectTransform>();
      pr->size_delta = {240, 160};
      pr->anchored_position = {-512 + 256.0f * (p % 5), -240 + 160.0f * (p / 5)};
      panel.add_component<sl::Image>();
      for (int b = 0; b < 9; ++b) {
        sl::SceneObject& button = world->create_object("Button", &panel);
        auto* br = button.add_component<sl::RectTransform>();
        br->size_delta = {70, 44};
        br->anchored_position = {-80 + 80.0f * (b % 3), -50 + 50.0f * (b / 3)};
        button.add_component<sl::Image>();
        button.add_component<sl::Button>();
        if (b == 4) {
          sl::SceneObject& label = world->create_object("Label", &button);
          auto* lr = label.add_component<sl::RectTransform>();
          lr->anchor_min = {0, 0};
          lr->anchor_max = {1, 1};
          lr->size_delta = {0, 0};
          label.add_component<sl::Text>()->text = "OK";
        }
      }
    }
    world->step(1.0f / 60);
    events = world->service<sl::EventSystem>();
  }
  std::unique_ptr<sl::World> world;
  sl::EventSystem* events = nullptr;
};

// Points spread over the screen: on buttons, on panels between buttons, and on empty space.
sl::Vec2 point(int i) { return {float((i * 97) % 1280), float((i * 61) % 720)}; }

void BM_UiRaycastTopMost(benchmark::State& state) {
  HudWorld hud;
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hud.events->raycast(point(i++)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiRaycastTopMost);

void BM_UiRaycastAll(benchmark::State& state) {
  HudWorld hud;
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hud.events->raycast_all(point(i++)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiRaycastAll);

void BM_UiLayout(benchmark::State& state) {
  HudWorld hud;
  for (auto _ : state) hud.events->layout();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiLayout);

}  // namespace
