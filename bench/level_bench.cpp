// A frame of a level at a fixed 60 fps: 2,000 static box props with colliders and 12 soldiers,
// each playing a three-track clip, with a collider and a behaviour that casts one ray toward the
// player and sends one named message every frame. Also the empty frame, the frame that spawns a
// squad of soldiers, and the same level with 10,000 more props (the per-prop cost is the
// difference, measured with callgrind: see the README's Performance table).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"

#include "bench_random.h"

namespace sl {

// What a soldier's brain does every frame: look for the player and tell its squad.
class LevelBenchSoldier : public Behaviour {
  SL_COMPONENT(LevelBenchSoldier, Behaviour)

 public:
  static void reflect(TypeBuilder<LevelBenchSoldier>& t) { t.field("player", &LevelBenchSoldier::player); }
  Ref<SceneObject> player;
  int seen = 0;
  void update() override {
    SceneObject* p = player.get();
    if (!p) return;
    Vec3 eye = transform().position() + Vec3(0, 1.6f, 0);
    if (world().service<Physics>()->raycast(eye, p->transform().position() - eye, 300)) ++seen;
    world().send_message(*p, "spotted", 1);
  }
};

class LevelBenchPlayer : public Behaviour {
  SL_COMPONENT(LevelBenchPlayer, Behaviour)

 public:
  static void reflect(TypeBuilder<LevelBenchPlayer>& t) { t.message("spotted", &LevelBenchPlayer::spotted); }
  int alerts = 0;
  void spotted(int n) { alerts += n; }
  bool wants_frame_hooks() const override { return false; }
};

SL_REGISTER(LevelBenchSoldier)
SL_REGISTER(LevelBenchPlayer)

namespace {

constexpr float k_frame = 1.0f / 60;

// Every timed frame goes through here, so callgrind can count just these
// (--toggle-collect='sl::(anonymous namespace)::timed_frame(sl::World&)'); `frames` is their
// total over all runs of the process, for dividing instruction counts by.
int64_t g_timed_frames = 0;
[[gnu::noinline]] void timed_frame(World& world) {
  ++g_timed_frames;
  world.step(k_frame);
}

using bench::Lcg;

std::shared_ptr<const AnimationClip> patrol_clip() {
  Json j = {{"length", 2.0},
            {"wrap_mode", "loop"},
            {"tracks",
             {{{"path", ""}, {"property", "position"}, {"keys", {{0, 0, 0, 0}, {1, 1, 0, 0.5}, {2, 0, 0, 0}}}},
              {{"path", "Spine"}, {"property", "rotation"}, {"keys", {{0, 0, -20, 0}, {1, 0, 20, 0}, {2, 0, -20, 0}}}},
              {{"path", "Spine/Head"}, {"property", "rotation"}, {"keys", {{0, -10, 0, 0}, {1, 10, 0, 0}, {2, -10, 0, 0}}}}}}};
  std::vector<std::string> errors;
  return parse_clip(j, "patrol", "clips/patrol.json", errors);
}

struct Level;
[[gnu::noinline]] void spawn_squad(Level& level, std::vector<SceneObject*>& squad);

struct Level {
  std::unique_ptr<World> world;
  SceneObject* player = nullptr;
  std::shared_ptr<const AnimationClip> clip;
  Lcg rng;

  Level() {
    log::set_stderr_level(LogLevel::error);
    WorldConfig cfg;
    cfg.content_dir = SCOPELINE_TEST_FIXTURES;
    world = std::make_unique<World>(cfg);
    clip = world->assets().add<AnimationClip>("patrol", patrol_clip()).ptr;
  }

  void add_props(int count) {
    for (int i = 0; i < count; ++i) {
      SceneObject& o = world->create_object("Crate");
      Vec3 size(rng.range(0.5f, 4), rng.range(0.5f, 3), rng.range(0.5f, 4));
      o.transform().set_position({rng.range(-150, 150), size.y * 0.5f, rng.range(-150, 150)});
      o.transform().set_rotation(quat_from_euler({0, rng.range(0, 90), 0}));
      o.add_component<BoxCollider>()->size = size;
      o.add_component<MeshRenderer>();
    }
  }

  void add_player() {
    player = &world->create_object("Player");
    player->transform().set_position({0, 8, -160});
    player->add_component<LevelBenchPlayer>();
  }

  SceneObject& add_soldier() {
    SceneObject& s = world->create_object("Soldier");
    s.transform().set_position({rng.range(-100, 100), 0, rng.range(-100, 100)});
    SceneObject& spine = world->create_object("Spine", &s);
    spine.transform().set_local_position({0, 1, 0});
    world->create_object("Head", &spine).transform().set_local_position({0, 0.7f, 0});
    auto* capsule = s.add_component<CapsuleCollider>();
    capsule->center = {0, 0.9f, 0};
    capsule->height = 1.8f;
    capsule->radius = 0.3f;
    auto* anim = s.add_component<Animation>();
    anim->add_clip(Asset<AnimationClip>{"patrol", clip});
    anim->play("patrol");
    s.add_component<LevelBenchSoldier>()->player = player;
    return s;
  }

  void build(int props, int soldiers) {
    add_props(props);
    add_player();
    for (int i = 0; i < soldiers; ++i) add_soldier();
    for (int i = 0; i < 3; ++i) world->step(k_frame);  // starts run, everything settles
  }
};

// The level's frame: 2,000 props (or more) and 12 soldiers.
void BM_LevelFrame(benchmark::State& state) {
  Level level;
  level.build(int(state.range(0)), 12);
  for (auto _ : state) timed_frame(*level.world);
  state.SetItemsProcessed(state.iterations());
  state.counters["frames"] = double(g_timed_frames);
}
BENCHMARK(BM_LevelFrame)->ArgName("props")->Arg(0)->Arg(2000)->Arg(12000)->Unit(benchmark::kMicrosecond);

// A frame with nothing in the world: the runtime's own overhead.
void BM_EmptyFrame(benchmark::State& state) {
  Level level;
  for (auto _ : state) timed_frame(*level.world);
  state.counters["frames"] = double(g_timed_frames);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// The frame in which a squad of 6 soldiers with 6 rigidbody limbs each joins the level.
void BM_SpawnSquadFrame(benchmark::State& state) {
  Level level;
  level.build(int(state.range(0)), 12);
  std::vector<SceneObject*> squad;
  for (auto _ : state) {
    state.PauseTiming();
    for (SceneObject* o : squad) level.world->destroy(*o);
    squad.clear();
    level.world->step(k_frame);
    state.ResumeTiming();
    spawn_squad(level, squad);
  }
  state.counters["frames"] = double(g_timed_frames);
}

// Under callgrind: --toggle-collect='sl::(anonymous namespace)::spawn_squad(*'
void spawn_squad(Level& level, std::vector<SceneObject*>& squad) {
  ++g_timed_frames;
  for (int i = 0; i < 6; ++i) {
    SceneObject& s = level.add_soldier();
    for (int l = 0; l < 6; ++l) {
      SceneObject& limb = level.world->create_object("Limb", &s);
      limb.transform().set_local_position({0, 0.3f * float(l), 0.1f});
      limb.add_component<SphereCollider>()->radius = 0.15f;
      limb.add_component<Rigidbody>()->is_kinematic = true;
    }
    squad.push_back(&s);
  }
  level.world->step(k_frame);
}
BENCHMARK(BM_SpawnSquadFrame)->ArgName("props")->Arg(2000)->Arg(12000)->Unit(benchmark::kMicrosecond);

// Starting a level of N dynamic crates (collider and rigidbody each) and its first frame; the
// cost per crate should not grow with N. (Tearing the World down is left out: Bullet finds each
// body it removes by a linear search.)
void BM_StartCrates(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<Level>();
    state.ResumeTiming();
    Lcg rng;
    for (int i = 0; i < state.range(0); ++i) {
      SceneObject& o = level->world->create_object("Crate");
      o.transform().set_position({rng.range(-500, 500), rng.range(1, 40), rng.range(-500, 500)});
      o.add_component<BoxCollider>();
      o.add_component<Rigidbody>();
    }
    level->world->step(k_frame);
    state.PauseTiming();
    level.reset();  // tearing down is not starting
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StartCrates)->ArgName("crates")->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
