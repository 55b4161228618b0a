#pragma once
// A headless World over the test fixtures (tests/fixtures), stepped by hand.
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace sl::test {

struct TestWorld {
  explicit TestWorld(std::string content_dir = SCOPELINE_TEST_FIXTURES, uint64_t seed = 1);
  ~TestWorld();
  World& operator*() { return *world; }
  World* operator->() { return world.get(); }
  // Runs `frames` frames of `dt` real seconds each.
  void step(int frames = 1, float dt = 1.0f / 60.0f);
  // Loads a fixture scene and fails the test on any problem.
  void load(const std::string& scene);

  std::unique_ptr<World> world;
};

// Calls `step` until `done` holds; false when it never did within `limit` steps.
template <class Done, class Step>
bool step_until(Done done, Step step, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    step();
  }
  return done();
}

// Notes every message it is sent through "note" and counts lifecycle calls (see test_world.cpp).
class Recorder : public Behaviour {
  SL_COMPONENT(Recorder, Behaviour)

 public:
  static void reflect(TypeBuilder<Recorder>& t);
  std::vector<std::string> heard;  // "name:arg" in arrival order
  Ref<SceneObject> target;
  int awakes = 0, enables = 0, disables = 0, starts = 0, updates = 0, fixed_updates = 0, destroys = 0;
  int64_t first_update_frame = -1, start_frame = -1;

  void awake() override { ++awakes; }
  void on_enable() override { ++enables; }
  void on_disable() override { ++disables; }
  void start() override;
  void update() override;
  void fixed_update() override { ++fixed_updates; }
  void on_destroy() override { ++destroys; }
  void note(Variant arg);
  void ping() { heard.push_back("ping"); }
  void take_float(float v);
  void take_int(int v);
};

}  // namespace sl::test
