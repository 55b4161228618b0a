#pragma once
// A collectable at a waypoint: a weapon refill, a health item or a throwable, with a score bonus.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

namespace Ambush {

class AMBGameController;
class AMBPlayer;
class AMBWeapon;

class AMBPickup : public sl::Behaviour {
  SL_COMPONENT(AMBPickup, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBPickup>& t);

  // Shared by every pickup; refilled when the mission they were taken from has ended.
  static sl::Ref<AMBGameController> gameController;
  static sl::Ref<sl::SceneObject> cameraObject;

  sl::Ref<sl::SceneObject> thisTransform;
  sl::Ref<AMBWeapon> weaponPickup;
  int healthPickup = 0;
  sl::Ref<sl::SceneObject> throwablePickup;
  sl::Asset<sl::Sprite> itemIcon;
  sl::Ref<sl::SceneObject> pickupEffect;
  int bonus = 0;
  bool isSpawned = false;
  bool lookAtCamera = false;
  bool isPickedup = false;

  void awake() override;
  void start() override;
  void update() override;

  void Pickup(AMBPlayer* player);
};

}  // namespace Ambush
