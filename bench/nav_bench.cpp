// Navigation costs on a small level (nav_level: a 40 x 40 floor, a wall, six crates, a platform).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"

namespace {

std::unique_ptr<sl::World> make_level() {
  sl::WorldConfig cfg;
  cfg.content_dir = SCOPELINE_TEST_FIXTURES;
  auto w = std::make_unique<sl::World>(cfg);
  for (auto& e : w->load_scene_now("nav_level")) std::fprintf(stderr, "%s\n", e.c_str());
  return w;
}

void BM_NavMeshBuild(benchmark::State& state) {
  auto w = make_level();
  auto* nav = w->service<sl::Navigation>();
  for (auto _ : state) benchmark::DoNotOptimize(nav->rebuild());
  state.counters["polygons"] = nav->polygon_count();
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

void BM_NavPathQuery(benchmark::State& state) {
  auto w = make_level();
  auto* nav = w->service<sl::Navigation>();
  std::vector<sl::Vec3> corners;
  for (auto _ : state) benchmark::DoNotOptimize(nav->calculate_path({-15, 0, -15}, {15, 0, 15}, corners));
  state.counters["corners"] = double(corners.size());
}
BENCHMARK(BM_NavPathQuery)->Unit(benchmark::kMicrosecond);

// One crowd tick of 50 agents crossing the level both ways (they turn round when they arrive).
void BM_NavCrowdTick50(benchmark::State& state) {
  auto w = make_level();
  auto* nav = w->service<sl::Navigation>();
  std::vector<sl::NavMeshAgent*> agents;
  for (int i = 0; i < 50; ++i) {
    sl::SceneObject& o = w->create_object("Agent");
    float x = -17.0f + float(i % 10) * 3.5f, z = (i < 25 ? -17.0f : 17.0f) + float(i / 10 % 3);
    o.transform().set_position({x, 0, z});
    agents.push_back(o.add_component<sl::NavMeshAgent>());
  }
  auto send_off = [&](bool all) {
    for (size_t i = 0; i < agents.size(); ++i) {
      sl::NavMeshAgent* a = agents[i];
      if (!all && (a->has_path() || a->path_pending())) continue;
      sl::Vec3 p = a->transform().position();
      a->set_destination({-p.x, 0, p.z < 0 ? 17.0f : -17.0f});
    }
  };
  send_off(true);
  w->step(1.0f / 60);  // sets the frame's delta time that the ticks below reuse
  int n = 0;
  for (auto _ : state) {
    nav->after_update();
    if (++n % 30 == 0) send_off(false);
  }
  state.counters["agents"] = nav->agent_count();
}
BENCHMARK(BM_NavCrowdTick50)->Unit(benchmark::kMillisecond);

}  // namespace
