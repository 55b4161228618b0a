#pragma once
// Behaviours for the core tests: Probe writes its lifecycle calls and messages to one shared
// journal so tests can check the order across objects.
#include <string>
#include <vector>

#include "support/test_world.h"

namespace sl::test {

// Shared by every probe in the program; tests clear it first.
std::vector<std::string>& journal();

class Probe : public Behaviour {
  SL_COMPONENT(Probe, Behaviour)

 public:
  static void reflect(TypeBuilder<Probe>& t);

  Ref<SceneObject> link;                // a reference a template or scene fills in
  Ref<Probe> peer;                      // a component reference
  std::vector<Ref<SceneObject>> links;  // references in a list
  float speed = 0;
  float period = 0.1f;
  int count = 0;
  bool saw_last = false;                // awake found the object named by `look_for`
  Vec3 awake_position{0};               // where awake saw the object
  std::string look_for;

  void awake() override;
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void fixed_update() override { note("fixed"); }
  void on_destroy() override { note("destroy"); }

  void note(const std::string& what) { journal().push_back(name() + "." + what); }
  void kill_self() {
    note("kill_self");
    world().destroy(object());
  }
  void kill_link() {
    note("kill_link");
    if (link) world().destroy(*link);
  }
  void hit() { note("hit"); }
  // Counts once now and then every `period` seconds of scaled time.
  Routine blink();
  Routine count_frames(int frames);
  void tick() {
    ++count;
    note("tick");
  }
};

}  // namespace sl::test
