#pragma once
// Test-screen behaviour: walks its navigation agent back and forth between target points.
#include "engine/core/behaviour.h"

namespace demo {

class sandbox_walker : public sl::Behaviour {
  SL_COMPONENT(sandbox_walker, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<sandbox_walker>& t);

  std::vector<sl::Vec3> targets;  // world points, visited in turn
  float rest_seconds = 1;         // pause at each target
  int current = 0;
  int arrivals = 0;

  void start() override;
  sl::Routine walk();
};

// Clones a template `count` times on a grid, so the test screen has a few hundred props.
class sandbox_prop_field : public sl::Behaviour {
  SL_COMPONENT(sandbox_prop_field, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<sandbox_prop_field>& t);

  sl::Ref<sl::SceneObject> prop;  // usually "template:NAME"
  int count = 100;
  int columns = 10;
  float spacing = 2;  // metres between neighbours
  int made = 0;

  void start() override;
};

}  // namespace demo
