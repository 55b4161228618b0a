#pragma once
// One weapon's record: magazine, fire rate, range, sounds and icons. The player record keeps a
// mission copy of each slot's weapon so designer templates are never changed.
#include <string>

#include "engine/anim/clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

namespace Ambush {

class AMBProjectile;

class AMBWeapon : public sl::Behaviour {
  SL_COMPONENT(AMBWeapon, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBWeapon>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<AMBProjectile> projectile;  // template; when set, shots launch it
  std::string weaponName = "Blaster";
  float hitRange = 20;
  float damage = 1;
  sl::Vec2 recoil{1, 3};
  int ammo = 10;
  int ammoCount = 0;
  bool autoFire = false;
  float fireRate = 0;
  float fireRateCount = 0;
  int pelletsPerShot = 1;
  float shotSpread = 0;
  sl::Asset<sl::Sprite> ammoIcon;
  float ammoIconWidth = 0;
  sl::Asset<sl::AnimationClip> ammoShootAnimation;
  sl::Asset<sl::AnimationClip> ammoReloadAnimation;
  sl::Asset<sl::AudioClip> soundShoot;
  sl::Asset<sl::AudioClip> soundEmpty;
  sl::Asset<sl::AudioClip> soundReload;
  sl::Asset<sl::Sprite> crosshair;
};

}  // namespace Ambush
