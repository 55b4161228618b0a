// Frame cost of the GL renderer on a scene of 2,000 props and a UI, offscreen. Pin it to two
// cores to match a phone-class budget: taskset -c 0,1 build/release/bench/render_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

// Under valgrind --tool=callgrind --instr-atstart=no, only the timed frames are counted (every
// thread, Mesa's included): instructions a frame compare on a loaded machine.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SL_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define SL_COUNT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
#define SL_COUNT_START() (void)0
#define SL_COUNT_STOP() (void)0
#endif

#include "actors/GameManager.h"
#include "engine/backends/sdl/gl_renderer.h"
#include "engine/core/clock.h"
#include "engine/core/type_info.h"
#include "engine/render/material.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/core/behaviour.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/gui_texture.h"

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

// The real level 5 (scene "1" at level 5) and, in the same run, one screen-filling quad with the
// game's own lit ground material: the level's frame is reported in such fills. Run it pinned as
// a phone-class budget: LP_NUM_THREADS=2 taskset -c 0,1 build/release/bench/render_bench
// --benchmark_filter=Level5. Argument 0 is the quality (0 low, 1 medium, 2 high); argument 1
// is the view: 0 wide, 1 zoomed as the content stands, 2 zoomed with the scope camera's lens
// fields set as level content should set them. Argument 2 turns the sun's soft shadows on, as
// the level content should.
struct Offscreen {
  std::unique_ptr<sl::SdlWindow> window;
  std::unique_ptr<sl::GlRenderer> renderer;
  std::string error;
  Offscreen(int w, int h) {
    sl::WindowConfig wc;
    wc.width = w;
    wc.height = h;
    wc.offscreen = true;
    window = sl::SdlWindow::open(wc, error);
    if (window) renderer = sl::GlRenderer::create(window->is_gles(), SCOPELINE_DEFAULT_CONTENT_DIR, error);
  }
  int width() const { return window->drawable_width(); }
  int height() const { return window->drawable_height(); }
};

// CPU time of this thread and of all the others (Mesa's raster threads), in ms, from the
// scheduler's own counts.
struct ThreadTimes {
  double self_ms = 0, others_ms = 0;
};
ThreadTimes thread_times() {
  ThreadTimes t;
  const long self = long(syscall(SYS_gettid));
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::string path = std::string("/proc/self/task/") + e->d_name + "/schedstat";
      if (FILE* f = std::fopen(path.c_str(), "r")) {
        unsigned long long ns = 0;
        if (std::fscanf(f, "%llu", &ns) == 1) (std::atol(e->d_name) == self ? t.self_ms : t.others_ms) += double(ns) * 1e-6;
        std::fclose(f);
      }
    }
    closedir(d);
  }
  return t;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double ground_fill_ms(Offscreen& o, const sl::Material& ground) {
  o.renderer->draw_full_screen(ground, o.width(), o.height());
  glFinish();
  auto t0 = std::chrono::steady_clock::now();
  const int n = 20;
  for (int i = 0; i < n; ++i) o.renderer->draw_full_screen(ground, o.width(), o.height());
  glFinish();
  return ms_since(t0) / n;
}

// What a Level5 variant leaves out, to see where the fills go.
enum class Part { none, sky, ground, houses, props, soldiers, shadows, hud };
const char* const k_part_names[] = {"none", "sky", "ground", "houses", "props", "soldiers", "shadows", "hud"};

// Loads level 5 into `w` as BM_Level5 describes; false with the state's error set.
bool load_level5(benchmark::State& state, sl::World& w, bool zoom, bool scope_lens, bool sun_shadows) {
  sl::TypeRegistry::get().reset_statics();
  GameManager::level_no = 5;
  for (auto& e : w.load_scene_now("1")) std::fprintf(stderr, "%s\n", e.c_str());
  w.step(1.0f / 60);
  // The start tap, as a player gives it: the start panel's veil goes.
  if (sl::SceneObject* starter = w.find("GameStarter")) w.send_message(*starter, "start_the_game");
  else w.clock().release(sl::ClockRequest::start);
  for (int i = 0; i < 120; ++i) w.step(1.0f / 60);
  // What the level content would set: the sun casts soft shadows, and (zoomed) the scope
  // camera sees through the clear middle of the overlay, which hides the wide view.
  for (sl::Light* l : w.find_components<sl::Light>())
    if (l->light_type == sl::LightType::directional && sun_shadows) l->shadows = sl::LightShadows::soft;
  // The ground only receives: as a caster it would fill the whole map for nothing.
  if (sl::SceneObject* ground = w.find("Ground"))
    for (sl::MeshRenderer* r : ground->get_components_in_children<sl::MeshRenderer>()) r->cast_shadows = false;
  if (zoom) {
    for (sl::SceneObject* c : w.find_all_with_tag("env")) w.send_message(*c, "ZoomPressed");
    for (int i = 0; i < 90; ++i) w.step(1.0f / 60);
    sl::SceneObject* scope = w.find("ScopeCamera");
    sl::Camera* cam = scope ? scope->get_component<sl::Camera>() : nullptr;
    if (cam && scope_lens) {
      cam->lens = sl::Ref<sl::SceneObject>(w.find("Scope"));
      cam->lens_rect = {0.397f, 0.397f, 0.206f, 0.206f};
      cam->covers_below = true;
    }
  }
  if (!w.find("Ground")) {
    state.SkipWithError("level 5 has no Ground");
    return false;
  }
  return true;
}

void leave_out(sl::World& w, Part part) {
  auto renderers_under = [&](const char* name, auto&& pick) {
    if (sl::SceneObject* o = w.find(name))
      for (sl::MeshRenderer* r : o->get_components_in_children<sl::MeshRenderer>())
        if (pick(*r)) r->set_enabled(false);
  };
  auto house = [](const sl::MeshRenderer& r) { return r.mesh && r.mesh.name.rfind("house_", 0) == 0; };
  switch (part) {
    case Part::none: break;
    case Part::sky:
      for (sl::Camera* c : w.find_components<sl::Camera>())
        if (c->clear_flags == sl::ClearFlags::skybox) c->clear_flags = sl::ClearFlags::solid_color;
      break;
    case Part::ground: renderers_under("Ground", [](const sl::MeshRenderer&) { return true; }); break;
    case Part::houses: renderers_under("Scenery", house); break;
    case Part::props: renderers_under("Scenery", [&](const sl::MeshRenderer& r) { return !house(r); }); break;
    case Part::soldiers:
      for (sl::SkinnedMeshRenderer* r : w.find_components<sl::SkinnedMeshRenderer>()) r->set_enabled(false);
      break;
    case Part::shadows:
      for (sl::Light* l : w.find_components<sl::Light>()) l->shadows = sl::LightShadows::none;
      break;
    case Part::hud:
      for (sl::Canvas* c : w.find_components<sl::Canvas>()) c->object().set_active(false);
      for (sl::GUITexture* g : w.find_components<sl::GUITexture>()) g->set_enabled(false);
      break;
  }
}

// Times steady frames of the loaded level and reports them in fills.
void time_frames(benchmark::State& state, Offscreen& o, sl::World& w) {
  std::string err;
  auto ground = w.assets().load<sl::Material>("ground", err);
  if (!ground) {
    state.SkipWithError(err.c_str());
    return;
  }
  const double fill = ground_fill_ms(o, *ground.get());
  // Steady frames only: the first ones build the shader variants the level needs.
  for (int i = 0; i < 3; ++i) o.renderer->render(w, o.width(), o.height());
  glFinish();
  double frame_ms = 0, submit_ms = 0;
  int64_t frames = 0;
  const ThreadTimes before = thread_times();
  SL_COUNT_START();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    o.renderer->render(w, o.width(), o.height());
    submit_ms += ms_since(t0);
    glFinish();
    frame_ms += ms_since(t0);
    ++frames;
  }
  SL_COUNT_STOP();
  const ThreadTimes after = thread_times();
  const double per = frame_ms / double(frames);
  // The calling thread runs the engine and Mesa's vertex work and binning; the others fill.
  state.counters["main_cpu_ms"] = (after.self_ms - before.self_ms) / double(frames);
  state.counters["raster_cpu_ms"] = (after.others_ms - before.others_ms) / double(frames);
  state.counters["frame_ms"] = per;
  state.counters["fill_ms"] = fill;
  state.counters["fills"] = per / fill;
  state.counters["fps"] = 1000.0 / per;
  state.counters["submit_ms"] = submit_ms / double(frames);
  state.counters["draw_calls"] = o.renderer->last_frame().draw_calls;
  state.counters["shadow_draws"] = o.renderer->last_frame().shadow_draws;
  state.counters["shadow_cached"] = o.renderer->last_frame().shadow_cached;
  state.counters["triangles"] = o.renderer->last_frame().triangles;
  state.counters["cameras"] = o.renderer->last_frame().cameras;
  state.counters["pixels"] = double(o.renderer->last_frame().camera_pixels) / (double(o.width()) * o.height());
}

// Level 5 at the quality of argument 0, seen as argument 1 says (0 wide, 1 zoomed, 2 zoomed through
// the lens), with or without sun shadows and with one part left out, timed in fills.
void time_level5(benchmark::State& state, bool sun_shadows, Part part) {
  Offscreen o(1280, 720);
  if (!o.renderer) {
    state.SkipWithError(o.error.c_str());
    return;
  }
  o.renderer->set_quality(sl::RenderQuality(state.range(0)));
  sl::WorldConfig cfg;
  cfg.content_dir = SCOPELINE_DEFAULT_CONTENT_DIR;
  cfg.screen_width = o.width();
  cfg.screen_height = o.height();
  sl::World w(cfg);
  if (!load_level5(state, w, state.range(1) != 0, state.range(1) == 2, sun_shadows)) return;
  leave_out(w, part);
  time_frames(state, o, w);
}

void BM_Level5(benchmark::State& state) { time_level5(state, state.range(2) != 0, Part::none); }
BENCHMARK(BM_Level5)->ArgNames({"quality", "zoom", "sun_shadows"})->ArgsProduct({{0, 1, 2}, {0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Level 5 (sun shadows on) with one part left out: the difference to part "none" is what that
// part costs. Argument 0 the quality, 1 the view (0 wide, 2 zoomed through the lens), 2 the part
// (see Part). The anti-aliasing pass is medium without shadows less low without shadows.
void BM_Level5Parts(benchmark::State& state) {
  state.SetLabel(k_part_names[state.range(2)]);
  time_level5(state, true, Part(state.range(2)));
}
BENCHMARK(BM_Level5Parts)->ArgNames({"quality", "zoom", "part"})->ArgsProduct({{0, 1}, {0, 2}, {0, 1, 2, 3, 4, 5, 6, 7}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The fill unit alone, counted like the level's frames: callgrind's instructions a fill.
void BM_GroundFill(benchmark::State& state) {
  Offscreen o(1280, 720);
  if (!o.renderer) {
    state.SkipWithError(o.error.c_str());
    return;
  }
  sl::WorldConfig cfg;
  cfg.content_dir = SCOPELINE_DEFAULT_CONTENT_DIR;
  sl::World w(cfg);
  std::string err;
  auto ground = w.assets().load<sl::Material>("ground", err);
  if (!ground) {
    state.SkipWithError(err.c_str());
    return;
  }
  o.renderer->draw_full_screen(*ground.get(), o.width(), o.height());
  glFinish();
  SL_COUNT_START();
  for (auto _ : state) {
    o.renderer->draw_full_screen(*ground.get(), o.width(), o.height());
    glFinish();
  }
  SL_COUNT_STOP();
}
BENCHMARK(BM_GroundFill)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
