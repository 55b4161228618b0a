// Per-frame costs of the render model: visibility of many renderers, point projection, and
// particle simulation.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace {

// Calls the render model directly, without stepping the world, so the loops time visibility tests,
// projections or particle updates and no other frame work. Each benchmark takes a fresh world from
// make_world and finishes its scene before its loop starts. The visibility and particle runs also
// count items, so their rates are per renderer and per particle.
std::unique_ptr<sl::World> make_world() {
  sl::WorldConfig c;
  c.content_dir = SCOPELINE_TEST_FIXTURES;
  return std::make_unique<sl::World>(c);
}

void BM_VisibilityOfRenderers(benchmark::State& state) {
  auto w = make_world();
  sl::SceneObject& cam = w->create_object("Cam");
  cam.set_tag("MainCamera");
  cam.add_component<sl::Camera>();
  std::string err;
  auto cube = w->assets().load<sl::Mesh>("cube", err);
  std::vector<sl::MeshRenderer*> renderers;
  for (int i = 0; i < state.range(0); ++i) {
    sl::SceneObject& o = w->create_object("R");
    // Rows of 40, one unit apart; the integer division picks the row. Renderer 85 lands at x -15,
    // z -3, and 1000 renderers fill z from -5 to 19.
    o.transform().set_position({float(i % 40) - 20, 0, float(i / 40) - 5});
    auto* r = o.add_component<sl::MeshRenderer>();
    r->mesh = cube;
    renderers.push_back(r);
  }
  for (auto _ : state) {
    int seen = 0;
    for (auto* r : renderers) seen += r->is_visible();
    benchmark::DoNotOptimize(seen);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VisibilityOfRenderers)->Arg(100)->Arg(1000);

void BM_WorldToScreenPoint(benchmark::State& state) {
  auto w = make_world();
  sl::SceneObject& o = w->create_object("Cam");
  o.transform().set_euler_angles({5, 30, 0});
  auto* cam = o.add_component<sl::Camera>();
  sl::Vec3 p{1, 2, 30};
  for (auto _ : state) {
    // Moving the point gives the projection a new input each time, so one result cannot serve for
    // the whole loop.
    p.x += 0.001f;
    benchmark::DoNotOptimize(cam->world_to_screen_point(p));
  }
}
BENCHMARK(BM_WorldToScreenPoint);

void BM_ParticleFrame(benchmark::State& state) {
  auto w = make_world();
  sl::SceneObject& o = w->create_object("Fx");
  auto* ps = o.add_component<sl::ParticleSystem>();
  ps->stop(true);
  ps->start_lifetime = 1e9f;  // none may die during the run
  ps->gravity_modifier = 1;
  // The cap is raised before emit and equals the number asked for, so it leaves room for the full
  // burst.
  ps->max_particles = int(state.range(0));
  ps->emit(int(state.range(0)));
  for (auto _ : state) ps->simulate(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleFrame)->Arg(1000)->Arg(10000);

}  // namespace
