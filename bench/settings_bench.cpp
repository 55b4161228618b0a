// Settings costs: a cached read (done every frame), a write to the cache, and the durable commit
// of one frame's writes (one fsync'd transaction, as the app makes at the end of a frame).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/settings/settings_store.h"

namespace {

// A temporary folder removed at the end of the benchmark.
struct TempFolder {
  TempFolder() {
    char tmpl[] = "/tmp/scopeline-settings-bench-XXXXXX";
    if (::mkdtemp(tmpl)) path = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// A store about the size the game keeps: options plus per-mission progress.
void fill(sl::SettingsStore& store) {
  for (int i = 0; i < 300; ++i) store.set_int("mission." + std::to_string(i) + ".stars", i % 4);
  store.set_float("input.sensitivity", 0.8f);
}

void BM_GetFloatCached(benchmark::State& state) {
  TempFolder dir;
  auto store = sl::SettingsStore::open(dir.path + "/settings.db");
  fill(*store);
  for (auto _ : state) benchmark::DoNotOptimize(store->get_float("input.sensitivity"));
}
BENCHMARK(BM_GetFloatCached);

void BM_SetIntCached(benchmark::State& state) {
  TempFolder dir;
  auto store = sl::SettingsStore::open(dir.path + "/settings.db");
  fill(*store);
  int value = 0;
  // A new value each time; an unchanged one is not written at all.
  for (auto _ : state) store->set_int("player.coins", ++value);
  store->commit();
}
BENCHMARK(BM_SetIntCached);

// One frame that wrote `range(0)` keys, committed together.
void BM_CommitFrame(benchmark::State& state) {
  TempFolder dir;
  auto store = sl::SettingsStore::open(dir.path + "/settings.db");
  fill(*store);
  store->commit();
  int value = 0;
  for (auto _ : state) {
    ++value;
    for (int k = 0; k < state.range(0); ++k) store->set_int("frame.key" + std::to_string(k), value);
    store->commit();
  }
}
BENCHMARK(BM_CommitFrame)->ArgName("keys")->Arg(1)->Arg(35)->Unit(benchmark::kMicrosecond);

}  // namespace
