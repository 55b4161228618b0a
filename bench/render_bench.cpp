// Frame cost of the GL renderer on a scene of 2,000 props and a UI, offscreen. Pin it to two
// cores to match a phone-class budget: taskset -c 0,1 build/release/bench/render_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <ctime>

#include "engine/backends/sdl/gl_renderer.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/core/behaviour.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"

namespace {

double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void build_scene(sl::World& w) {
  std::string err;
  sl::SceneObject& cam = w.create_object("Camera");
  cam.set_tag("MainCamera");
  cam.transform().set_position({0, 12, -30});
  cam.transform().set_euler_angles({20, 0, 0});
  cam.add_component<sl::Camera>()->far_clip_plane = 500;
  sl::SceneObject& sun = w.create_object("Sun");
  sun.transform().set_euler_angles({50, -30, 0});
  sun.add_component<sl::Light>();
  const char* materials[] = {"crate", "wall", "soldier", "ground"};
  const char* meshes[] = {"box", "box", "box", "cylinder"};
  for (int i = 0; i < 2000; ++i) {
    sl::SceneObject& o = w.create_object("Prop");
    o.transform().set_position({float(i % 50) * 2.0f - 50, 0.5f, float(i / 50) * 2.0f});
    auto* r = o.add_component<sl::MeshRenderer>();
    r->mesh = w.assets().load<sl::Mesh>(meshes[i % 4], err);
    r->set_material(w.assets().load<sl::Material>(materials[i % 4], err));
  }
  sl::SceneObject& canvas = w.create_object("Canvas");
  canvas.add_component<sl::Canvas>();
  for (int i = 0; i < 12; ++i) {
    sl::SceneObject& o = w.create_object("Widget", &canvas);
    auto* rt = o.add_component<sl::RectTransform>();
    rt->anchored_position = {float(i % 4) * 260 - 390, float(i / 4) * 120 - 120};
    rt->size_delta = {220, 80};
    o.add_component<sl::Image>()->color = {0.1f, 0.2f, 0.4f, 0.7f};
    sl::SceneObject& label = w.create_object("Label", &o);
    auto* lrt = label.add_component<sl::RectTransform>();
    lrt->anchor_min = {0, 0};
    lrt->anchor_max = {1, 1};
    lrt->size_delta = {0, 0};
    auto* t = label.add_component<sl::Text>();
    t->text = i % 2 ? "Rounds 5/5" : "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";
    t->rtl = i % 2 == 0;
    t->font_size = 28;
    t->alignment = sl::TextAnchor::middle_center;
  }
}

void BM_RenderFrame(benchmark::State& state) {
  sl::WindowConfig wc;
  wc.width = int(state.range(0));
  wc.height = int(state.range(1));
  wc.offscreen = true;
  std::string err;
  auto window = sl::SdlWindow::open(wc, err);
  if (!window) {
    state.SkipWithError(err.c_str());
    return;
  }
  auto renderer = sl::GlRenderer::create(window->is_gles(), SCOPELINE_DEFAULT_CONTENT_DIR, err);
  if (!renderer) {
    state.SkipWithError(err.c_str());
    return;
  }
  sl::WorldConfig cfg;
  cfg.content_dir = SCOPELINE_DEFAULT_CONTENT_DIR;
  cfg.screen_width = window->drawable_width();
  cfg.screen_height = window->drawable_height();
  sl::World w(cfg);
  build_scene(w);
  w.step(1.0f / 60);
  renderer->render(w, window->drawable_width(), window->drawable_height());
  glFinish();
  double cpu = 0, wall = 0, step_ms = 0, render_ms = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = cpu_seconds();
    w.step(1.0f / 60);
    auto t1 = std::chrono::steady_clock::now();
    renderer->render(w, window->drawable_width(), window->drawable_height());
    double c1 = cpu_seconds();
    step_ms += std::chrono::duration<double>(t1 - t0).count() * 1000;
    render_ms += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count() * 1000;
    glFinish();
    window->swap();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += c1 - c0;
    ++frames;
  }
  state.counters["fps"] = double(frames) / wall;
  state.counters["step_ms"] = step_ms / double(frames);
  state.counters["submit_ms"] = render_ms / double(frames);
  state.counters["draw_calls"] = renderer->last_frame().draw_calls;
  // Process CPU for step and submission; under Mesa's software renderer this includes its
  // vertex work and raster threads, so it is far above what the engine itself spends.
  state.counters["cpu_ms"] = cpu / double(frames) * 1000.0;
}
BENCHMARK(BM_RenderFrame)->Args({1280, 720})->Args({640, 360})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
