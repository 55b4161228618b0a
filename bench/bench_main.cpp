// The main of every benchmark program: registers the engine's and the game's types, then runs.
#include <benchmark/benchmark.h>

#include "engine/register_engine_types.h"
#include "mission/register_game_types.h"

int main(int argc, char** argv) {
  sl::register_engine_types();
  register_game_types();
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
