// Simulation cost of the rail mission's soldiers: one frame of the real level 5 with every
// soldier of its first waypoint alive, and frames of N standing or pacing soldiers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "actors/GameManager.h"
#include "actors/enemy_attacking_1.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"

namespace {

void report(const std::vector<std::string>& problems) {
  for (auto& e : problems) std::fprintf(stderr, "%s\n", e.c_str());
}

// The gameplay scene on level 5, past its start panel (time running, nobody shooting).
void BM_Level5Frame(benchmark::State& state) {
  sl::TypeRegistry::get().reset_statics();
  GameManager::level_no = 5;
  sl::WorldConfig cfg;
  cfg.content_dir = SCOPELINE_TEST_FIXTURES "/../../content";
  sl::World w(cfg);
  report(w.load_scene_now("1"));
  w.step(1.0f / 60);
  w.time().time_scale = 1;
  for (int i = 0; i < 120; ++i) w.step(1.0f / 60);  // past the start delay; soldiers settle
  for (auto _ : state) w.step(1.0f / 60);
  state.counters["level"] = GameManager::level_no;
  state.counters["soldiers"] = double(w.find_all_with_tag("enemy_soldier").size());
}
BENCHMARK(BM_Level5Frame)->Unit(benchmark::kMicrosecond);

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
