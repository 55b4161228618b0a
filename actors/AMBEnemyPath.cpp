/*
 * Moves an object from point to point with a random pause between walks. update counts the pause
 * down, picks the next point and starts MoveToTarget, while isMoving keeps it from starting
 * another walk. The walking itself is in approach, which AMBFlier shares with a different step
 * function.
 */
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
  // The index moves on before the walk, so with three points and a start at 0 the order is 1, 2,
  // 0.
  currentPathPoint = (currentPathPoint + 1) % int(pathPoints.size());
  if (currentPathPoint < 0) currentPathPoint = 0;
  moveDelayCount = random().range(moveDelayRange.x, moveDelayRange.y);
  const sl::Ref<sl::SceneObject> point = pathPoints[size_t(currentPathPoint)];
  // Index and delay have already advanced, so an empty entry costs one pause and the next point
  // follows.
  if (!point) return;
  start_routine(MoveToTarget(point), "MoveToTarget");
  transform().look_at(point->transform());
}

sl::Routine AMBEnemyPath::MoveToTarget(sl::Ref<sl::SceneObject> target) {
  // At most frame time × moveSpeed a step, straight on.
  return approach(*this, isMoving, moveSpeed, target, std::nullopt,
                  [](const sl::Vec3& from, const sl::Vec3& to, float t) { return sl::move_towards(from, to, t); });
}

// `mover`, `moving` and `speed` are references held across frames, so they must outlive the
// routine; in return a change of speed takes effect in mid-walk.
sl::Routine AMBEnemyPath::approach(sl::Behaviour& mover, bool& moving, const float& speed, sl::Ref<sl::SceneObject> marker,
                                   std::optional<sl::Vec3> point, Step step) {
  moving = true;
  auto goal = [&]() -> std::optional<sl::Vec3> {
    if (point) return point;
    if (marker) return marker->transform().position();
    return std::nullopt;
  };
  for (std::optional<sl::Vec3> g = goal(); g && sl::distance(mover.transform().position(), *g) > k_arrived; g = goal()) {
    co_await sl::next_frame();
    // The marker may have gone during the wait, so the goal is read again before it is used.
    g = goal();
    if (!g) break;
    mover.transform().set_position(step(mover.transform().position(), *g, mover.time().delta_time * speed));
  }
  moving = false;
}

}  // namespace Ambush
