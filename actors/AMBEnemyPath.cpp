#include "actors/AMBEnemyPath.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER_AS(Ambush::AMBEnemyPath, AMBEnemyPath)

namespace Ambush {

namespace {
constexpr float k_arrived = 0.5f;  // units
}

void AMBEnemyPath::reflect(sl::TypeBuilder<AMBEnemyPath>& t) {
  t.field("pathPoints", &AMBEnemyPath::pathPoints);
  t.field("currentPathPoint", &AMBEnemyPath::currentPathPoint);
  t.field("moveSpeed", &AMBEnemyPath::moveSpeed);
  t.field("moveDelayRange", &AMBEnemyPath::moveDelayRange);
  t.field("moveDelayCount", &AMBEnemyPath::moveDelayCount);
  t.field("isMoving", &AMBEnemyPath::isMoving);
  t.field("initialPosition", &AMBEnemyPath::initialPosition);
  t.field("loopPath", &AMBEnemyPath::loopPath);
  t.field("pingpongPath", &AMBEnemyPath::pingpongPath);
  t.field("moveDirection", &AMBEnemyPath::moveDirection);
}

void AMBEnemyPath::start() { initialPosition = transform().position(); }

void AMBEnemyPath::update() {
  if (isMoving || pathPoints.empty()) return;
  moveDelayCount -= time().delta_time;
  if (moveDelayCount > 0) return;
  currentPathPoint = (currentPathPoint + 1) % int(pathPoints.size());
  if (currentPathPoint < 0) currentPathPoint = 0;
  moveDelayCount = random().range(moveDelayRange.x, moveDelayRange.y);
  const sl::Ref<sl::SceneObject> point = pathPoints[size_t(currentPathPoint)];
  if (!point) return;
  start_routine(MoveToTarget(point), "MoveToTarget");
  transform().look_at(point->transform());
}

sl::Routine AMBEnemyPath::MoveToTarget(sl::Ref<sl::SceneObject> target) {
  isMoving = true;
  while (target && sl::distance(transform().position(), target->transform().position()) > k_arrived) {
    co_await sl::next_frame();
    if (!target) break;
    transform().set_position(sl::move_towards(transform().position(), target->transform().position(), time().delta_time * moveSpeed));
  }
  isMoving = false;
}

}  // namespace Ambush
