// Simulation cost of the rail mission's soldiers: one frame of the real level 5 with every
// soldier of its first waypoint alive, and frames of N standing or pacing soldiers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "actors/GameManager.h"
#include "actors/enemy_attacking_1.h"
#include "actors/enemy_damage.h"
#include "mission/AMBGameController.h"
#include "mission/AMBWaypoint.h"
#include "engine/core/clock.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"

namespace {

void report(const std::vector<std::string>& problems) {
  for (auto& e : problems) std::fprintf(stderr, "%s\n", e.c_str());
}

// The gameplay scene on level 5, past its start panel (time running, nobody shooting), with
// `extra` static props (a box collider and a renderer each) scattered behind the level.
void start_level5(sl::World& w, int extra) {
  sl::TypeRegistry::get().reset_statics();
  GameManager::level_no = 5;
  report(w.load_scene_now("1"));
  for (int i = 0; i < extra; ++i) {
    sl::SceneObject& o = w.create_object("ExtraProp");
    o.transform().set_position({float(i % 100) * 4 - 200, 0.5f, float(i / 100) * 4 + 300});
    o.add_component<sl::BoxCollider>();
    o.add_component<sl::MeshRenderer>();
  }
  w.step(1.0f / 60);
  w.clock().release(sl::ClockRequest::start);
  for (int i = 0; i < 120; ++i) w.step(1.0f / 60);  // past the start delay; soldiers settle
}

sl::WorldConfig game_content() {
  sl::WorldConfig cfg;
  cfg.content_dir = SCOPELINE_TEST_FIXTURES "/../../content";
  return cfg;
}

void BM_Level5Frame(benchmark::State& state) {
  sl::World w(game_content());
  start_level5(w, int(state.range(0)));
  for (auto _ : state) w.step(1.0f / 60);
  state.counters["level"] = GameManager::level_no;
  state.counters["soldiers"] = double(w.find_all_with_tag("enemy_soldier").size());
}
BENCHMARK(BM_Level5Frame)->ArgName("extra_props")->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The heaviest frame of the 10 s after the first waypoint's soldiers are killed at once, in which
// the next waypoint's soldiers are spawned and the player is carried there ("moved_on" says the
// controller did move on). Each iteration starts the level afresh, untimed.
void BM_Level5SpawnFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<sl::World>(game_content());
    start_level5(*w, int(state.range(0)));
    const size_t before = w->find_all_with_tag("enemy_soldier").size();
    auto* controller = w->find_component<Ambush::AMBGameController>();
    const Ambush::AMBWaypoint* first = controller ? controller->currentWaypoint.get() : nullptr;
    for (sl::SceneObject* s : w->find_all_with_tag("enemy_soldier"))
      if (auto* d = s->get_component<enemy_damage>()) d->damage_is(500);
    double heaviest = 0;
    for (int i = 0; i < 600; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      w->step(1.0f / 60);
      heaviest = std::max(heaviest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["killed"] = double(before);
    state.counters["moved_on"] = controller && controller->currentWaypoint.get() != first;

    state.SetIterationTime(heaviest);
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Level5SpawnFrame)->ArgName("extra_props")->Arg(0)->Arg(10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

// N soldiers of the test template in the open: every other one paces to a far firing position.
void BM_SoldiersFrame(benchmark::State& state) {
  sl::TypeRegistry::get().reset_statics();
  sl::WorldConfig cfg;
  cfg.content_dir = SCOPELINE_TEST_FIXTURES;
  sl::World w(cfg);
  report(w.load_scene_now("actors_field"));
  sl::SceneObject* soldier = w.load_template("actors_soldier");
  const int n = int(state.range(0));
  std::vector<std::pair<sl::SceneObject*, sl::SceneObject*>> placed;
  for (int i = 0; i < n; ++i) {
    sl::Vec3 at(float(i % 10) * 3 - 15, 0, float(i / 10) * 3 + 10);
    sl::SceneObject* s = w.instantiate(*soldier, at, sl::quat_identity());
    sl::SceneObject& marker = w.create_object("FirePos");
    marker.transform().set_position(at + sl::Vec3(0, 0, i % 2 ? 15 : 2));
    placed.emplace_back(s, &marker);
  }
  w.step(1.0f / 60);  // the soldiers' first frame
  for (auto [s, marker] : placed) s->get_component<enemy_attacking_1>()->SaveNextPosition(marker);
  for (auto _ : state) w.step(1.0f / 60);
  state.counters["soldiers"] = double(w.find_all_with_tag("enemy_soldier").size());
}
BENCHMARK(BM_SoldiersFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
