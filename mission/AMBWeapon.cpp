/*
 * Binds a weapon's fields to names for the engine's reflection and registers the type. It holds no
 * firing or reloading logic, so counters such as ammoCount and fireRateCount change only when
 * other code writes them.
 */
#include "mission/AMBWeapon.h"

#include "actors/AMBProjectile.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER_AS(Ambush::AMBWeapon, AMBWeapon)

namespace Ambush {

void AMBWeapon::reflect(sl::TypeBuilder<AMBWeapon>& t) {
  // The quoted strings are the reflection keys and stand apart from the C++ members: renaming a
  // member leaves its key as it was, while editing a string changes the key.
  t.field("projectile", &AMBWeapon::projectile);
  t.field("weaponName", &AMBWeapon::weaponName);
  t.field("hitRange", &AMBWeapon::hitRange);
  t.field("damage", &AMBWeapon::damage);
  t.field("recoil", &AMBWeapon::recoil);
  t.field("ammo", &AMBWeapon::ammo);
  t.field("ammoCount", &AMBWeapon::ammoCount);
  t.field("autoFire", &AMBWeapon::autoFire);
  t.field("fireRate", &AMBWeapon::fireRate);
  t.field("fireRateCount", &AMBWeapon::fireRateCount);
  t.field("pelletsPerShot", &AMBWeapon::pelletsPerShot);
  t.field("shotSpread", &AMBWeapon::shotSpread);
  t.field("ammoIcon", &AMBWeapon::ammoIcon);
  t.field("ammoIconWidth", &AMBWeapon::ammoIconWidth);
  t.field("ammoShootAnimation", &AMBWeapon::ammoShootAnimation);
  t.field("ammoReloadAnimation", &AMBWeapon::ammoReloadAnimation);
  t.field("soundShoot", &AMBWeapon::soundShoot);
  t.field("soundEmpty", &AMBWeapon::soundEmpty);
  t.field("soundReload", &AMBWeapon::soundReload);
  t.field("crosshair", &AMBWeapon::crosshair);
}

}  // namespace Ambush
