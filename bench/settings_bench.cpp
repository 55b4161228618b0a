// Settings costs: a cached read (done every frame) and a durable write (one fsync'd commit).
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

void BM_SetIntToFile(benchmark::State& state) {
  TempFolder dir;
  auto store = sl::SettingsStore::open(dir.path + "/settings.db");
  fill(*store);
  int value = 0;
  // A new value each time; an unchanged one is not written at all.
  for (auto _ : state) store->set_int("player.coins", ++value);
}
BENCHMARK(BM_SetIntToFile)->Unit(benchmark::kMicrosecond);

}  // namespace
