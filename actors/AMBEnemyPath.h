#pragma once
// Walks its object round a loop of points: waits a random delay, then moves to the next point at
// `moveSpeed` and looks at it. Null points are passed over.
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBEnemyPath : public sl::Behaviour {
  SL_COMPONENT(AMBEnemyPath, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBEnemyPath>& t);

  std::vector<sl::Ref<sl::SceneObject>> pathPoints;
  int currentPathPoint = 0;
  float moveSpeed = 10;  // units per second
  sl::Vec2 moveDelayRange{2, 4};  // seconds
  float moveDelayCount = 0;
  bool isMoving = false;
  sl::Vec3 initialPosition{0};
  // Carried for designers; the walk always loops.
  bool loopPath = true;
  bool pingpongPath = false;
  int moveDirection = 1;

  void start() override;
  void update() override;
  sl::Routine MoveToTarget(sl::Ref<sl::SceneObject> target);

  // The walk of both movement add-ons, which differ only in the step: with `moving` set, each
  // frame it waits one frame, then moves `mover` to step(position, goal, frame time × speed),
  // until within 0.5 units of the goal. The goal is `point` when given, else the marker's
  // position each frame (the walk ends when the marker goes).
  using Step = sl::Vec3 (*)(const sl::Vec3& from, const sl::Vec3& to, float t);
  static sl::Routine approach(sl::Behaviour& mover, bool& moving, const float& speed, sl::Ref<sl::SceneObject> marker,
                              std::optional<sl::Vec3> point, Step step);
};

}  // namespace Ambush
