#pragma once
// A marker dropped at a fork of the rail; taking it sends the player down its branch.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBGameController;
class AMBWaypoint;
class AMBPlayer;

class AMBWaypointArrow : public sl::Behaviour {
  SL_COMPONENT(AMBWaypointArrow, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBWaypointArrow>& t);

  // Shared by every arrow of the mission, filled by the first one that starts.
  static sl::Ref<AMBGameController> gameController;
  static sl::Ref<sl::SceneObject> cameraObject;

  sl::Ref<sl::SceneObject> thisTransform;
  sl::Ref<AMBWaypoint> targetWaypoint;
  bool isPickedup = false;
  sl::Ref<sl::SceneObject> pickupEffect;  // template
  bool lookAtCamera = false;

  void start() override;
  void update() override;
  // Reached by the named message "Pickup" with the taking player.
  void Pickup(AMBPlayer* player);

 private:
  void send_message_to_controller();
};

}  // namespace Ambush
