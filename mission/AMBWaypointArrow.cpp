/*
 * Turns a picked-up marker into an order to the mission controller to move to the marker's
 * waypoint. start finds the camera and controller and keeps them in statics shared between arrows,
 * update can keep the marker facing the camera, and Pickup sends the order, spawns the effect and
 * removes the object.
 */
#include "mission/AMBWaypointArrow.h"

#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "mission/names.h"

namespace Ambush {

sl::Ref<AMBGameController> AMBWaypointArrow::gameController;
sl::Ref<sl::SceneObject> AMBWaypointArrow::cameraObject;

void AMBWaypointArrow::reflect(sl::TypeBuilder<AMBWaypointArrow>& t) {
  t.field("thisTransform", &AMBWaypointArrow::thisTransform);
  t.field("targetWaypoint", &AMBWaypointArrow::targetWaypoint);
  t.field("isPickedup", &AMBWaypointArrow::isPickedup);
  t.field("pickupEffect", &AMBWaypointArrow::pickupEffect);
  t.field("lookAtCamera", &AMBWaypointArrow::lookAtCamera);
  t.message("Pickup", &AMBWaypointArrow::Pickup);
}

void AMBWaypointArrow::start() {
  thisTransform = &object();
  // The statics outlive a mission; a reference into another world (or a destroyed one) is refreshed.
  if (!cameraObject || &cameraObject->world() != &world()) {
    // Without a main camera the reference stays empty: update then skips the turn, and the next
    // arrow to start searches again.
    sl::Camera* cam = sl::Camera::main(world());
    cameraObject = cam ? &cam->object() : nullptr;
  }
  if (!gameController || &gameController->world() != &world()) gameController = world().find_component<AMBGameController>();
}

void AMBWaypointArrow::update() {
  if (lookAtCamera && cameraObject) transform().look_at(cameraObject->transform());
}

void AMBWaypointArrow::Pickup(AMBPlayer*) {
  if (isPickedup) return;
  // Set before the message goes out, so a further Pickup on this arrow, even one raised while the
  // order is being handled, neither repeats it nor spawns a second effect.
  isPickedup = true;
  if (!gameController || &gameController->world() != &world()) gameController = world().find_component<AMBGameController>();
  if (gameController) send_message_to_controller();
  if (pickupEffect) instantiate(*pickupEffect, transform().position(), transform().rotation());
  destroy(object());
}

// Dereferences gameController unchecked, so the caller tests it first. An arrow with no waypoint
// still sends the message, carrying a null component.
void AMBWaypointArrow::send_message_to_controller() {
  AMBWaypoint* target = targetWaypoint.get();
  world().send_message(gameController->object(), msg::MoveToWaypoint, sl::Variant(static_cast<sl::Component*>(target)),
                       sl::Receiver::required);
}

}  // namespace Ambush

SL_REGISTER_AS(Ambush::AMBWaypointArrow, AMBWaypointArrow)
