#pragma once
// The player of a rail mission: references to the rig's scope and HUD, health and score, weapon
// slots with their magazines, the item inventory, input button names, and the aim and recoil
// state that the mission controller drives.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "mission/AMBPickup.h"
#include "mission/AMBWeapon.h"

class ammo_created;

namespace Ambush {

class AMBGameController;

class AMBPlayer : public sl::Behaviour {
  SL_COMPONENT(AMBPlayer, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBPlayer>& t);

  sl::Ref<sl::SceneObject> scopeCamera;
  sl::Ref<sl::SceneObject> scope;
  sl::Ref<sl::SceneObject> unscope;
  sl::Ref<sl::SceneObject> targeter;
  sl::Ref<sl::SceneObject> gameCanvas;
  sl::Ref<AMBGameController> gameController;
  int health = 10;
  int healthMax = 0;
  int score = 0;
  sl::Ref<sl::Text> scoreText;
  bool isDead = false;
  sl::Ref<sl::SceneObject> playerHead;
  sl::Ref<sl::RectTransform> playerInterface;
  sl::Ref<sl::RectTransform> crosshair;
  sl::Ref<sl::RectTransform> healthGrid;
  sl::Ref<sl::RectTransform> deadMessage;
  sl::Ref<sl::RectTransform> ammoGrid;
  sl::Ref<sl::Button> inventoryWeaponsObject;
  sl::Ref<sl::Button> inventoryItemsObject;
  float crosshairSpeed = 1000;
  std::string shootButton = "Fire1";
  std::string reloadButton = "Fire2";
  std::string hideButton = "Fire3";
  std::string useItemButton = "UseItem";
  std::string nextItemButton = "NextItem";
  std::string nextWeaponButton = "Mouse ScrollWheel";
  sl::Asset<sl::Sprite> hurtEffect;
  bool usingMouse = false;
  sl::Vec3 aimPosition{0, 0, 0};
  sl::Vec2 freeLookDirection{0, 0};
  sl::Vec3 currentRecoil{0, 0, 0};
  float hurtTime = 1;
  float hurtTimeCount = 0;
  sl::Asset<sl::AudioClip> soundHurt;
  sl::Asset<sl::AudioClip> soundHit;
  bool autoHide = false;
  // The cover the player is in (its object carries AMBHittable), empty out of cover; set and
  // cleared by the controller's cover routines at the end of each step.
  sl::Ref<sl::SceneObject> hidingObject;
  std::vector<sl::Ref<AMBWeapon>> weapons;
  int weaponIndex = 0;
  sl::Ref<sl::SceneObject> weaponMuzzle;
  std::vector<sl::Ref<AMBPickup>> items;
  int itemIndex = -1;
  sl::Ref<AMBWeapon> currentWeapon;
  sl::Ref<AMBWeapon> defaultWeapon;
  float hitCount = 0;
  float shotCount = 0;
  int index = 0;
  int ammoIndex = 0;
  sl::Ref<ammo_created> ammo_sprites_go;
  sl::Ref<sl::SceneObject> relaod_text;
  std::vector<sl::Ref<sl::SceneObject>> shoot_btn;

  // The weapon in the current slot, or null.
  AMBWeapon* current() const;

  void awake() override;
  void start() override;
  void update() override;

  void SetHealth();
  void NextWeapon();
  void SetWeapon(int setValue);
  void Reload(bool refillAmmo);
  void PickupWeapon(AMBWeapon* weapon);
  bool PickupItem(AMBPickup* pickup);
  void NextItem();
  void UseItem();
  void ChangeHealth(int changeValue);
  void ChangeHealthHostageCasualty(int value);
  void Die();
  // A bird's kill: on the rail rig the object tagged "Player" carries this record, so the kill
  // ends the mission through the record's own death (one loss, however often it arrives).
  void kill_the_player() { Die(); }
  void ChangeScore(int changeValue);
  // Verbs other folders use instead of writing the record's fields.
  void refill_health() {
    if (healthMax > 0) health = healthMax;
  }
  void add_recoil(const sl::Vec3& kick) { currentRecoil += kick; }
  void shoot_btn_called();
  void realod_called();
  void relaod_complete();

 private:
  // The HUD's rounds figure follows the weapon in hand: shots, reloads and weapon changes.
  void report_rounds();
  int reported_rounds_ = -1;
  // Slots already replaced by this mission's own copy of their weapon.
  std::vector<sl::Handle> own_copies_;
  bool owns_copy(size_t slot) const;
  void make_own_copy(size_t slot);
  sl::SceneObject* interface_child(std::string_view path) const;
};

}  // namespace Ambush
