#pragma once
// A waypoint of the rail: where the rail goes next, the soldiers and civilians that appear here,
// and how the player moves away from it. The mission controller reads and rewrites these records.
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/events.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBPickup;

class AMBWaypoint : public sl::Behaviour {
  SL_COMPONENT(AMBWaypoint, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBWaypoint>& t);
  bool wants_frame_hooks() const override { return false; }

  // Entry 0 is the rail; two or more entries make a fork.
  std::vector<sl::Ref<AMBWaypoint>> nextWaypoint{sl::Ref<AMBWaypoint>{}};
  bool lookAtWaypoint = false;
  bool reachedWaypoint = false;
  // Placeholders until spawned, then the live clones; entries leave as they die.
  std::vector<sl::Ref<sl::SceneObject>> enemies;
  std::vector<sl::Ref<sl::SceneObject>> civilians;
  bool waitForEnemies = true;
  bool lookAtEnemies = true;
  float freeLook = 0;
  float removeEnemiesDelay = 3;
  // The cover next to the waypoint; an inactive object means the cover is gone.
  sl::Ref<sl::SceneObject> hidingObject;
  std::vector<sl::Ref<AMBPickup>> pickups;
  float moveDelay = 0;
  float moveSpeed = 10;  // replaced by 15 when the waypoint awakes
  float moveAcceleration = 0;
  float turnSpeed = 100;
  sl::Asset<sl::AnimationClip> startAnimation;
  sl::Asset<sl::AnimationClip> endAnimation;
  bool teleport = false;
  sl::Ref<sl::SceneObject> messageScreen;  // a canvas template cloned on every arrival
  sl::EventList specialFunctions;
  int index = 0;
  float gizmoTime = 0;

  void awake() override;
};

}  // namespace Ambush
