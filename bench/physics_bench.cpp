// Ray throughput against a level of 500 static boxes: each box its own collider, and the same
// scenery merged into one triangle mesh. Also a physics step with a pile of falling crates.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

#include "bench_random.h"

namespace {

using bench::Lcg;

struct Level {
  std::unique_ptr<sl::World> world;
  sl::Physics* physics = nullptr;
  std::vector<std::pair<sl::Vec3, sl::Vec3>> rays;  // origin, direction

  explicit Level(bool merged) {
    sl::WorldConfig cfg;
    cfg.content_dir = SCOPELINE_TEST_FIXTURES;
    world = std::make_unique<sl::World>(cfg);
    physics = world->service<sl::Physics>();
    Lcg rng;
    // Buildings, walls and crates over a 200 x 200 m valley.
    for (int i = 0; i < 500; ++i) {
      sl::SceneObject& o = world->create_object("Box");
      sl::Vec3 size(rng.range(1, 12), rng.range(1, 15), rng.range(1, 12));
      o.transform().set_position({rng.range(-100, 100), size.y * 0.5f, rng.range(-100, 100)});
      o.transform().set_rotation(sl::quat_from_euler({0, rng.range(0, 90), 0}));
      o.add_component<sl::BoxCollider>()->size = size;
    }
    physics->set_merge_static(merged);
    // Shots from vantage points around the valley, slightly downward, most of them hitting.
    for (int i = 0; i < 4096; ++i) {
      sl::Vec3 origin(rng.range(-120, 120), rng.range(2, 30), -130);
      sl::Vec3 target(rng.range(-100, 100), rng.range(0, 10), rng.range(-100, 100));
      rays.emplace_back(origin, target - origin);
    }
    physics->sync_transforms();
  }
};

void BM_Raycast(benchmark::State& state) {
  Level level(state.range(0) != 0);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    auto& [o, d] = level.rays[i++ & 4095];
    auto hit = level.physics->raycast(o, d, 400);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["hit_ratio"] = double(hits) / double(state.iterations());
  state.counters["merged"] = level.physics->merged_collider_count();
}
BENCHMARK(BM_Raycast)->ArgName("merged")->Arg(0)->Arg(1);

void BM_RaycastAll(benchmark::State& state) {
  Level level(state.range(0) != 0);
  size_t i = 0;
  for (auto _ : state) {
    auto& [o, d] = level.rays[i++ & 4095];
    benchmark::DoNotOptimize(level.physics->raycast_all(o, d, 400));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RaycastAll)->ArgName("merged")->Arg(0)->Arg(1);

// The first ray after something moved: only what moved is pushed to Bullet again. A soldier with
// a collider walks before every ray; with `bodies`, 20 dynamic crates also rest on the level, so
// each physics step writes their poses back (the step itself moves things).
void BM_RaycastAfterMove(benchmark::State& state) {
  Level level(state.range(0) != 0);
  sl::SceneObject& walker = level.world->create_object("Walker");
  walker.add_component<sl::CapsuleCollider>();
  Lcg rng;
  for (int i = 0; i < (state.range(1) ? 20 : 0); ++i) {
    sl::SceneObject& o = level.world->create_object("Crate");
    o.transform().set_position({rng.range(-100, 100), rng.range(20, 60), rng.range(-100, 100)});
    o.add_component<sl::BoxCollider>();
    o.add_component<sl::Rigidbody>();
  }
  level.physics->fixed_step(sl::Time::k_fixed_delta);
  size_t i = 0;
  for (auto _ : state) {
    if (state.range(1) && (i & 15) == 0) {
      state.PauseTiming();
      level.physics->fixed_step(sl::Time::k_fixed_delta);
      state.ResumeTiming();
    }
    walker.transform().set_position({0, 1, float(i & 7)});
    auto& [o, d] = level.rays[i++ & 4095];
    benchmark::DoNotOptimize(level.physics->raycast(o, d, 400));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RaycastAfterMove)->ArgNames({"merged", "bodies"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

// A physics step with 200 crates falling onto the level.
void BM_StepCrates(benchmark::State& state) {
  Level level(state.range(0) != 0);
  Lcg rng;
  for (int i = 0; i < 200; ++i) {
    sl::SceneObject& o = level.world->create_object("Crate");
    o.transform().set_position({rng.range(-100, 100), rng.range(20, 60), rng.range(-100, 100)});
    o.add_component<sl::BoxCollider>();
    o.add_component<sl::Rigidbody>();
  }
  for (auto _ : state) level.physics->fixed_step(sl::Time::k_fixed_delta);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_StepCrates)->ArgName("merged")->Arg(0)->Arg(1);

}  // namespace
