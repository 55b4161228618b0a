// The simulation cost of one frame of the heavier wave level (level 7) on the real content, at a
// fixed 60 fps, headless: scene "1" with the level's yard, its rig and HUD, five cover-seeking
// soldiers on the navigation mesh cycling at their firing positions, and both humvees firing
// bursts and rockets at the player. Nothing is drawn. A run that could not reach that state is
// reported as an error rather than timed.
#include <benchmark/benchmark.h>

#include <memory>

#include "actors/GameManager.h"
#include "actors/enemy_bullet_mover.h"
#include "actors/enemy_damage.h"
#include "actors/enemy_spawner.h"
#include "actors/enemy_weapon_controller.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "weapons/player_damage_controller.h"

namespace {

constexpr float k_frame = 1.0f / 60;

struct WaveLevel {
  std::unique_ptr<sl::World> world;
  std::string problem;

  explicit WaveLevel(int level) {
    sl::log::set_stderr_level(sl::LogLevel::error);
    sl::WorldConfig cfg;
    cfg.content_dir = std::string(SCOPELINE_TEST_FIXTURES) + "/../../content";
    world = std::make_unique<sl::World>(cfg);
    GameManager::level_no = level;
    if (auto errors = world->load_scene_now("1"); !errors.empty()) {
      problem = errors.front();
      return;
    }
    step_seconds(0.5f);
    if (sl::SceneObject* starter = world->find("GameStarter")) world->send_message(*starter, "start_the_game");
    // The first wave walks in and takes its positions; all but one fall, so the second wave
    // (and the second humvee) joins the survivor.
    step_seconds(20);
    auto* spawner = world->find_component<enemy_spawner>();
    if (!spawner) {
      problem = "the level has no wave spawner";
      return;
    }
    auto soldiers = world->find_components<enemy_damage>();
    for (size_t i = 1; i < soldiers.size(); ++i) soldiers[i]->damage_is(1000);
    for (int i = 0; i < 60 * 30 && spawner->current_wave < 2; ++i) world->step(k_frame);
    step_seconds(15);
    for (auto* p : world->find_components<player_damage_controller>()) p->overall_damage = 0;
    int guns = 0;
    for (auto* g : world->find_components<enemy_weapon_controller>()) guns += g->can_fire ? 1 : 0;
    if (guns < 2) problem = "fewer than two humvees are firing";
  }
  void step_seconds(float s) {
    for (int i = 0; i < int(s * 60); ++i) world->step(k_frame);
  }
};

void BM_WaveLevelFrame(benchmark::State& state) {
  WaveLevel level(int(state.range(0)));
  if (!level.problem.empty()) {
    state.SkipWithError(level.problem.c_str());
    return;
  }
  // The humvees never stop: every ten seconds of play, outside the timing, the player is healed
  // (a dead player ends the mission and its fire) and what flies is counted.
  int64_t n = 0, samples = 0;
  double projectiles = 0;
  for (auto _ : state) {
    level.world->step(k_frame);
    if (++n % 600 == 0) {
      state.PauseTiming();
      for (auto* p : level.world->find_components<player_damage_controller>()) p->overall_damage = 0;
      projectiles += double(level.world->find_components<enemy_bullet_mover>().size());
      ++samples;
      state.ResumeTiming();
    }
  }
  int firing = 0;
  for (auto* g : level.world->find_components<enemy_weapon_controller>()) firing += g->can_fire ? 1 : 0;
  state.counters["soldiers"] = double(level.world->find_all_with_tag("enemy_soldier").size());
  state.counters["guns_firing"] = firing;
  state.counters["projectiles"] = samples ? projectiles / double(samples) : 0;
  if (GameManager::game_over) state.SkipWithError("the mission ended while it was measured");
}
BENCHMARK(BM_WaveLevelFrame)->ArgName("level")->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
