#pragma once
// The framework's small field (tests/fixtures/framework): a controller that does not run by
// itself (tests set its waypoint and movement), two players, a camera, a crate with a health
// bar, a cover and a gunner whose attack fires a bolt.
#include <gtest/gtest.h>

#include <string>

#include "actors/AMBDestroyable.h"
#include "actors/AMBEnemy.h"
#include "actors/AMBProjectile.h"
#include "actors/GameManager.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "support/test_world.h"

namespace framework_test {

struct Field {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/framework"};

  // The verdict flag is process-wide: a mission ended in an earlier test must not end this one.
  explicit Field(const std::string& scene = "field") {
    GameManager::game_over = false;
    w.load(scene);
  }
  ~Field() { GameManager::game_over = false; }

  sl::SceneObject* at(const std::string& path) { return w->find_path(path); }
  template <class T>
  T* get(const std::string& path) {
    sl::SceneObject* o = at(path);
    return o ? o->get_component<T>() : nullptr;
  }
  Ambush::AMBGameController* ctrl() { return get<Ambush::AMBGameController>("Env"); }
  Ambush::AMBPlayer* player(const std::string& name = "Player") { return get<Ambush::AMBPlayer>(name); }
  Ambush::AMBDestroyable* crate() { return get<Ambush::AMBDestroyable>("Crate"); }
  Ambush::AMBEnemy* gunner() { return get<Ambush::AMBEnemy>("Gunner"); }

  void step(int frames = 1) { w.step(frames, 1.0f / 50.0f); }
  // The first frame, past the players' hurt time of their start.
  void begin() {
    step();
    for (const char* name : {"Player", "Player2"})
      if (Ambush::AMBPlayer* p = player(name)) p->hurtTimeCount = 0;
  }
  // Runs frames until the condition holds; false when it never did within `limit` frames.
  template <class F>
  bool step_until(F done, int limit = 2000) {
    return sl::test::step_until(done, [this] { step(); }, limit);
  }
  // Live objects of the running scene with this name.
  int count(const std::string& name) {
    int n = 0;
    for (sl::SceneObject* o : w->all_objects()) n += (o->name() == name && !o->is_destroying()) ? 1 : 0;
    return n;
  }
};

}  // namespace framework_test
