// Cost of advancing many animated objects per frame (the service's after_update work).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"

namespace {

// Fills a world with rigs or animator-driven soldiers and times whole world.step calls, so a
// figure covers all that a step does, not sampling alone. make_clip supplies the two clips that
// BM_AnimationCrowd registers as assets and shares among its rigs, while BM_AnimatorCrowd loads
// its controller from the fixture folder set in config. Setup stays outside the timed loops, and
// the item count is objects times iterations, which gives objects advanced per second.
std::shared_ptr<const sl::AnimationClip> make_clip(const char* name, float offset) {
  // A key is a time followed by three values. The offset makes the clips differ: at 0.5 s the arm
  // key is 45 for walk and 55 for run, so a blend has unlike poses to mix.
  sl::Json j = {{"length", 1.0},
                {"wrap_mode", "loop"},
                {"tracks",
                 {{{"path", "Arm"}, {"property", "rotation"}, {"keys", {{0, 0, 0, 0}, {0.5, 0, 45 + offset, 0}, {1, 0, 0, 0}}}},
                  {{"path", "Arm/Hand"}, {"property", "position"}, {"keys", {{0, 0, 0, 0}, {0.5, 1, offset, 0}, {1, 0, 0, 0}}}},
                  {{"path", ""}, {"property", "scale"}, {"keys", {{0, 1, 1, 1}, {1, 2, 2, 2}}}},
                  {{"path", "Arm/Hand"}, {"property", "rotation"}, {"keys", {{0, 0, 0, 0}, {1, 90, 0, offset}}}}}},
                {"events", {{{"time", 0.5}, {"function", "footstep"}}}}};
  std::vector<std::string> errors;
  return sl::parse_clip(j, name, std::string("clips/") + name + ".json", errors);
}

sl::WorldConfig config() {
  sl::WorldConfig c;
  c.content_dir = SCOPELINE_TEST_FIXTURES;
  return c;
}

// A crowd of rigs each playing a 4-track clip; with `fading` every rig blends two clips.
void BM_AnimationCrowd(benchmark::State& state) {
  sl::World world(config());
  auto walk = world.assets().add<sl::AnimationClip>("walk", make_clip("walk", 0));
  auto run = world.assets().add<sl::AnimationClip>("run", make_clip("run", 10));
  bool fading = state.range(1) != 0;
  std::vector<sl::Animation*> anims;
  for (int i = 0; i < state.range(0); ++i) {
    sl::SceneObject& o = world.create_object("Rig");
    // These names and their nesting must match the clips' track paths, Arm and Arm/Hand.
    sl::SceneObject& arm = world.create_object("Arm", &o);
    world.create_object("Hand", &arm);
    auto* a = o.add_component<sl::Animation>();
    a->add_clip(walk);
    a->add_clip(run);
    a->play("walk");
    anims.push_back(a);
  }
  world.step(1.0f / 60);
  for (auto _ : state) {
    if (fading)
      for (auto* a : anims) {
        // Starting the fade again each frame keeps it near its beginning: a step of 1/60 is tiny
        // against a fade of 10, so both clips stay in the blend for the whole run.
        a->play("walk");
        a->cross_fade("run", 10.0f);
      }
    world.step(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimationCrowd)->Args({100, 0})->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMicrosecond);

// Animators evaluating transitions and sampling their state each frame.
void BM_AnimatorCrowd(benchmark::State& state) {
  sl::World world(config());
  std::vector<sl::Animator*> anims;
  std::string err;
  auto ctrl = world.assets().load<sl::AnimatorController>("anim_soldier", err);
  if (!ctrl) {
    state.SkipWithError(err.c_str());
    return;
  }
  for (int i = 0; i < state.range(0); ++i) {
    sl::SceneObject& o = world.create_object("Soldier");
    auto* a = o.add_component<sl::Animator>();
    a->controller = ctrl;  // picked up on the next advance
    anims.push_back(a);
  }
  int frame = 0;
  for (auto _ : state) {
    // Flips the parameter every 30 frames to keep transitions coming: frame 30 gives 1 % 2, true,
    // and frame 60 gives 2 % 2, false.
    if (++frame % 30 == 0)
      for (auto* a : anims) a->set_bool("run", (frame / 30) % 2 == 1);
    world.step(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorCrowd)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
