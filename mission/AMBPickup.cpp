/*
 * Hands a collected item to the player who took it, by one of three routes: a weapon goes as a
 * message, another item goes into a free inventory slot, and with no slot free its effect is
 * applied on the spot. Score, effect and hiding follow on every route. The object is only
 * deactivated, because a filled slot still refers to it.
 */
#include "mission/AMBPickup.h"

#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/names.h"

SL_REGISTER_AS(Ambush::AMBPickup, AMBPickup)

namespace Ambush {

sl::Ref<AMBGameController> AMBPickup::gameController;
sl::Ref<sl::SceneObject> AMBPickup::cameraObject;

void AMBPickup::reflect(sl::TypeBuilder<AMBPickup>& t) {
  t.field("thisTransform", &AMBPickup::thisTransform);
  t.field("weaponPickup", &AMBPickup::weaponPickup);
  t.field("healthPickup", &AMBPickup::healthPickup);
  t.field("throwablePickup", &AMBPickup::throwablePickup);
  t.field("itemIcon", &AMBPickup::itemIcon);
  t.field("pickupEffect", &AMBPickup::pickupEffect);
  t.field("bonus", &AMBPickup::bonus);
  t.field("isSpawned", &AMBPickup::isSpawned);
  t.field("lookAtCamera", &AMBPickup::lookAtCamera);
  t.field("isPickedup", &AMBPickup::isPickedup);
  t.message("Pickup", &AMBPickup::Pickup);
}

void AMBPickup::awake() {
  // Shown when its waypoint is reached.
  if (!isSpawned) object().set_active(false);
}

void AMBPickup::start() {
  thisTransform = &object();
  // The statics are weak references: a new mission finds its own camera and controller.
  if (!cameraObject) {
    if (sl::Camera* cam = sl::Camera::main(world())) cameraObject = &cam->object();
  }
  if (!gameController) gameController = world().find_component<AMBGameController>();
}

void AMBPickup::update() {
  if (lookAtCamera && cameraObject) transform().look_at(cameraObject->transform());
}

void AMBPickup::Pickup(AMBPlayer* player) {
  if (isPickedup || !player) return;
  // Set before anything is sent, so a repeated call cannot give the item or its bonus twice.
  isPickedup = true;

  if (weaponPickup) {
    world().send_message(player->object(), msg::PickupWeapon, static_cast<sl::Component*>(weaponPickup.get()));
  } else if (!player->PickupItem(this)) {
    // No free slot: the item is used at once.
    if (throwablePickup) instantiate(*throwablePickup, player->transform().position(), player->transform().rotation());
    if (healthPickup != 0) {
      AMBPlayer* second = gameController ? gameController->player2Object.get() : nullptr;
      AMBPlayer* first = gameController ? gameController->playerObject.get() : nullptr;
      // The second player is healed only when weaker than the collector: at 2 against 3 the second
      // gets it, at 3 against 3 the first does. A second player who collects is never weaker than
      // themselves, so the first is healed.
      AMBPlayer* healed = (second && second->health < player->health) ? second : (first ? first : player);
      world().send_message_upwards(healed->object(), msg::ChangeHealth, healthPickup);
    }
    // The failed PickupItem left the item index past the last slot; this call starts again from
    // slot 0 and selects the first filled one.
    player->NextItem();
  }

  player->ChangeScore(bonus);
  if (pickupEffect) instantiate(*pickupEffect, transform().position(), transform().rotation());
  object().set_active(false);
}

}  // namespace Ambush
