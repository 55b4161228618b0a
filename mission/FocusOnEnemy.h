#pragma once
// A camera that can turn toward a soldier's or civilian's focus point and zoom in on it, and
// drifts back to the rig it belongs to (and its own field of view) when not focusing.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"

namespace Ambush {

class AMBWaypoint;

class FocusOnEnemy : public sl::Behaviour {
  SL_COMPONENT(FocusOnEnemy, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<FocusOnEnemy>& t);

  float fieldOfViewToSet = 40;     // degrees while focusing
  float fieldOfViewSetSpeed = 1;   // degrees per second toward it; five times that back
  float damping = 5;               // turn rate factor
  sl::Ref<sl::SceneObject> objectToFocusOn;
  sl::Ref<sl::Camera> myCamera;    // its own camera, taken on the first frame
  bool canLook = false;
  bool nowLook = false;
  bool canChangeFieldOfView = false;
  float defaultFieldOFView = 60;   // its camera's at the first frame
  sl::Ref<sl::SceneObject> player; // the root of its own transform

  void start() override;
  void update() override;

  // Focuses on entry `index` of the waypoint's civilians (or enemies); returns that entry's
  // aiming target, or null when there is no such entry.
  sl::SceneObject* SetEnemyObjectToFocusOn(AMBWaypoint* waypoint, int index, bool isCivilian);
  void Defocus();
  void SmoothLook(const sl::Vec3& newDirection);
};

}  // namespace Ambush
