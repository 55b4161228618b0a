// Core runtime costs: a named message, a routine resume, cloning a 50-object template and
// loading a 1,000-object scene. The content is generated into a temporary folder at start.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

// A receiver with the field kinds real behaviours carry.
class CoreBenchTarget : public Behaviour {
  SL_COMPONENT(CoreBenchTarget, Behaviour)

 public:
  static void reflect(TypeBuilder<CoreBenchTarget>& t) {
    t.field("link", &CoreBenchTarget::link);
    t.field("speed", &CoreBenchTarget::speed);
    t.field("label", &CoreBenchTarget::label);
    t.message("hit", &CoreBenchTarget::hit);
    t.message("take", &CoreBenchTarget::take);
  }
  Ref<SceneObject> link;
  float speed = 0;
  std::string label;
  int hits = 0;
  float total = 0;
  void hit() { ++hits; }
  void take(float v) { total += v; }
  bool wants_frame_hooks() const override { return false; }
};

SL_REGISTER(CoreBenchTarget)

namespace {

struct Content {
  Content() {
    sl::register_type<CoreBenchTarget>();  // the files below name it
    char tmpl[] = "/tmp/scopeline-core-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir = tmpl;
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    write_template();
    write_scene();
  }
  ~Content() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // A root with 7 parts of 7 pieces each (50 objects), every piece pointing at its part.
  void write_template() {
    std::ofstream out(dir / "templates" / "bench_squad.json");
    out << R"({"name": "Squad", "components": [{"type": "CoreBenchTarget", "fields": {"link": "Part3/Piece4"}}], "children": [)";
    for (int p = 0; p < 7; ++p) {
      out << (p ? "," : "") << R"({"name": "Part)" << p << R"(", "position": [)" << p << R"(, 0, 0], "children": [)";
      for (int i = 0; i < 7; ++i)
        out << (i ? "," : "") << R"({"name": "Piece)" << i << R"(", "components": [{"type": "CoreBenchTarget", "fields": {"link": "Part)" << p
            << R"(", "speed": 1.5, "label": "x"}}]})";
      out << "]}";
    }
    out << "]}";
  }

  // 100 roots of 10 objects each, with a component whose reference crosses roots.
  void write_scene() {
    std::ofstream out(dir / "scenes" / "bench_big.json");
    out << R"({"objects": [)";
    for (int r = 0; r < 100; ++r) {
      out << (r ? "," : "") << R"({"name": "Root)" << r << R"(", "tag": "enemy", "position": [)" << r << R"(, 0, 1], "rotation": [0, 90, 0], "children": [)";
      for (int c = 0; c < 9; ++c)
        out << (c ? "," : "") << R"({"name": "Child", "components": [{"type": "CoreBenchTarget", "fields": {"link": "Root)" << (r + 1) % 100
            << R"(/Child#)" << c + 1 << R"(", "speed": 2, "label": "part"}}]})";
      out << "]}";
    }
    out << "]}";
  }

  std::unique_ptr<World> world() const {
    WorldConfig cfg;
    cfg.content_dir = dir;
    return std::make_unique<World>(cfg);
  }

  std::filesystem::path dir;
};

const Content& content() {
  static Content c;
  return c;
}

void quiet() { log::set_stderr_level(LogLevel::error); }

void BM_SendMessage(benchmark::State& state) {
  quiet();
  auto w = content().world();
  SceneObject& o = w->create_object("Target");
  o.add_component<CoreBenchTarget>();  // a few components, one of them answers
  o.add_component<Behaviour>();
  auto* t = o.add_component<CoreBenchTarget>();
  for (auto _ : state) benchmark::DoNotOptimize(w->send_message(o, "take", 1.0f));
  benchmark::DoNotOptimize(t->total);
}
BENCHMARK(BM_SendMessage);

Routine idle() {
  for (;;) co_await next_frame();
}

// One frame of many waiting routines; the figure is per resume.
void BM_RoutineResume(benchmark::State& state) {
  quiet();
  const int routines = int(state.range(0));
  auto w = content().world();
  auto* owner = w->create_object("Owner").add_component<CoreBenchTarget>();
  for (int i = 0; i < routines; ++i) owner->start_routine(idle());
  for (auto _ : state) w->step(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * routines);
}
BENCHMARK(BM_RoutineResume)->Arg(1000);

void BM_CloneTemplate50(benchmark::State& state) {
  quiet();
  auto w = content().world();
  SceneObject* t = w->load_template("bench_squad");
  if (!t) {
    state.SkipWithError("template did not load");
    return;
  }
  int made = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w->instantiate(*t));
    if (++made % 64 == 0) {
      state.PauseTiming();
      for (SceneObject* r : std::vector<SceneObject*>(w->roots())) w->destroy(*r);
      w->step(0);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CloneTemplate50)->Unit(benchmark::kMicrosecond);

// A synchronous switch to a 1,000-object scene (the previous copy goes first).
void BM_LoadScene1000(benchmark::State& state) {
  quiet();
  auto w = content().world();
  for (auto _ : state) {
    auto errors = w->load_scene_now("bench_big");
    if (!errors.empty()) {
      state.SkipWithError(errors.front().c_str());
      return;
    }
  }
  state.counters["objects"] = double(w->all_objects().size());
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
