/*
 * Holds a player's health, score, weapons and items, and keeps the HUD in step with them. At start
 * each filled weapon slot gets its own copy, enlarged by the stored clip bonus, before the first
 * weapon is selected and its icons are laid out. SetWeapon builds the icon row and Reload then
 * trims it to the rounds left, so a weapon change calls them in that order. Damage and healing end
 * in Die when health reaches 0, and Die acts once. Each frame the round count goes to the HUD if
 * it has changed.
 */
#include "mission/AMBPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "frontend/game_data.h"
#include "frontend/names.h"
#include "mission/AMBGameController.h"
#include "mission/names.h"
#include "weapons/ammo_created.h"

SL_REGISTER_AS(Ambush::AMBPlayer, AMBPlayer)

namespace Ambush {

namespace {

// A row of icons this long is a data mistake (a health or magazine in the thousands), not a HUD.
constexpr int k_max_icons = 500;

// Only the upper end is capped. Zero or a negative count passes through, and the callers' loops
// then do not run.
int capped_icons(int wanted, const char* what) {
  if (wanted <= k_max_icons) return wanted;
  sl::log::warnf("AMBPlayer: {} {} icons asked for; showing {}", wanted, what, k_max_icons);
  return k_max_icons;
}

sl::SceneObject* child_of(const sl::RectTransform* parent, std::string_view path) {
  if (!parent) return nullptr;
  sl::Transform* t = parent->transform().find(path);
  return t ? &t->object() : nullptr;
}

// The sign is tested before the cast, since a negative index would become a huge unsigned one.
sl::SceneObject* child_at(const sl::RectTransform* parent, int i) {
  if (!parent || i < 0 || size_t(i) >= parent->transform().child_count()) return nullptr;
  return &parent->transform().child(size_t(i))->object();
}

sl::RectTransform* rect_of(sl::SceneObject* o) { return o ? o->get_component<sl::RectTransform>() : nullptr; }

void set_image(sl::SceneObject* o, const sl::Asset<sl::Sprite>& sprite) {
  if (!o) return;
  if (auto* image = o->get_component<sl::Image>()) image->sprite = sprite;
}

void play_clip(sl::SceneObject* o, const sl::Asset<sl::AnimationClip>& clip) {
  if (!o || !clip) return;
  auto* anim = o->get_component<sl::Animation>();
  if (!anim) return;
  // States are looked up by clip name, so a clip is added once however often it is played. A
  // different clip with the same name would not be added; the state already there plays.
  if (!anim->state(clip.name)) anim->add_clip(clip);
  anim->play(clip.name);
}

// A clone of `tmpl` under `parent` at the template's world position and local scale.
sl::SceneObject* clone_icon(sl::World& world, sl::SceneObject& tmpl, sl::SceneObject& parent, bool keep_rotation) {
  sl::Quat rotation = keep_rotation ? tmpl.transform().rotation() : sl::quat_identity();
  sl::SceneObject* copy = world.instantiate(tmpl, tmpl.transform().position(), rotation, &parent);
  if (copy) copy->transform().set_local_scale(tmpl.transform().local_scale());
  return copy;
}

}  // namespace

void AMBPlayer::reflect(sl::TypeBuilder<AMBPlayer>& t) {
  t.field("scopeCamera", &AMBPlayer::scopeCamera);
  t.field("scope", &AMBPlayer::scope);
  t.field("unscope", &AMBPlayer::unscope);
  t.field("targeter", &AMBPlayer::targeter);
  t.field("gameCanvas", &AMBPlayer::gameCanvas);
  t.field("gameController", &AMBPlayer::gameController);
  t.field("health", &AMBPlayer::health);
  t.field("healthMax", &AMBPlayer::healthMax);
  t.field("score", &AMBPlayer::score);
  t.field("scoreText", &AMBPlayer::scoreText);
  t.field("isDead", &AMBPlayer::isDead);
  t.field("playerHead", &AMBPlayer::playerHead);
  t.field("playerInterface", &AMBPlayer::playerInterface);
  t.field("crosshair", &AMBPlayer::crosshair);
  t.field("healthGrid", &AMBPlayer::healthGrid);
  t.field("deadMessage", &AMBPlayer::deadMessage);
  t.field("ammoGrid", &AMBPlayer::ammoGrid);
  t.field("inventoryWeaponsObject", &AMBPlayer::inventoryWeaponsObject);
  t.field("inventoryItemsObject", &AMBPlayer::inventoryItemsObject);
  t.field("crosshairSpeed", &AMBPlayer::crosshairSpeed);
  t.field("shootButton", &AMBPlayer::shootButton);
  t.field("reloadButton", &AMBPlayer::reloadButton);
  t.field("hideButton", &AMBPlayer::hideButton);
  t.field("useItemButton", &AMBPlayer::useItemButton);
  t.field("nextItemButton", &AMBPlayer::nextItemButton);
  t.field("nextWeaponButton", &AMBPlayer::nextWeaponButton);
  t.field("hurtEffect", &AMBPlayer::hurtEffect);
  t.field("usingMouse", &AMBPlayer::usingMouse);
  t.field("aimPosition", &AMBPlayer::aimPosition);
  t.field("freeLookDirection", &AMBPlayer::freeLookDirection);
  t.field("currentRecoil", &AMBPlayer::currentRecoil);
  t.field("hurtTime", &AMBPlayer::hurtTime);
  t.field("hurtTimeCount", &AMBPlayer::hurtTimeCount);
  t.field("soundHurt", &AMBPlayer::soundHurt);
  t.field("soundHit", &AMBPlayer::soundHit);
  t.field("autoHide", &AMBPlayer::autoHide);
  t.field("hidingObject", &AMBPlayer::hidingObject);
  t.field("weapons", &AMBPlayer::weapons);
  t.field("weaponIndex", &AMBPlayer::weaponIndex);
  t.field("weaponMuzzle", &AMBPlayer::weaponMuzzle);
  t.field("items", &AMBPlayer::items);
  t.field("itemIndex", &AMBPlayer::itemIndex);
  t.field("currentWeapon", &AMBPlayer::currentWeapon);
  t.field("defaultWeapon", &AMBPlayer::defaultWeapon);
  t.field("hitCount", &AMBPlayer::hitCount);
  t.field("shotCount", &AMBPlayer::shotCount);
  t.field("index", &AMBPlayer::index);
  t.field("ammoIndex", &AMBPlayer::ammoIndex);
  t.field("ammo_sprites_go", &AMBPlayer::ammo_sprites_go);
  t.field("relaod_text", &AMBPlayer::relaod_text);
  t.field("shoot_btn", &AMBPlayer::shoot_btn);

  t.message("SetHealth", &AMBPlayer::SetHealth);
  t.message("NextWeapon", &AMBPlayer::NextWeapon);
  t.message("SetWeapon", &AMBPlayer::SetWeapon);
  t.message("Reload", &AMBPlayer::Reload);
  t.message("PickupWeapon", &AMBPlayer::PickupWeapon);
  t.message("PickupItem", &AMBPlayer::PickupItem);
  t.message("NextItem", &AMBPlayer::NextItem);
  t.message("UseItem", &AMBPlayer::UseItem);
  t.message("ChangeHealth", &AMBPlayer::ChangeHealth);
  t.message("ChangeHealthHostageCasualty", &AMBPlayer::ChangeHealthHostageCasualty);
  t.message("Die", &AMBPlayer::Die);
  t.message("kill_the_player", &AMBPlayer::kill_the_player);
  t.message("ChangeScore", &AMBPlayer::ChangeScore);
  t.message("shoot_btn_called", &AMBPlayer::shoot_btn_called);
  t.message("realod_called", &AMBPlayer::realod_called);
  t.message("relaod_complete", &AMBPlayer::relaod_complete);
}

AMBWeapon* AMBPlayer::current() const {
  if (weaponIndex < 0 || size_t(weaponIndex) >= weapons.size()) return nullptr;
  return weapons[size_t(weaponIndex)].get();
}

sl::SceneObject* AMBPlayer::interface_child(std::string_view path) const { return child_of(playerInterface.get(), path); }

// Compares the handle now in the slot, so a weapon assigned to the slot later does not count as a
// copy. The slot number must be in range.
bool AMBPlayer::owns_copy(size_t slot) const {
  sl::Handle h = weapons[slot].handle();
  return std::find(own_copies_.begin(), own_copies_.end(), h) != own_copies_.end();
}

// Each slot's weapon is replaced once by a copy of this mission, so the designer's weapon (often
// a template that outlives the mission) keeps its own magazine size.
void AMBPlayer::make_own_copy(size_t slot) {
  AMBWeapon* original = weapons[slot].get();
  if (!original) return;
  sl::SceneObject* copy = world().instantiate(original->object(), &object());
  AMBWeapon* weapon = copy ? copy->get_component<AMBWeapon>() : nullptr;
  if (!weapon) return;
  // The copy starts with a full magazine, whatever the original had left.
  weapon->ammoCount = weapon->ammo;
  weapons[slot] = weapon;
  // The handle is taken from the slot after the assignment, so it is the same value owns_copy will
  // look for.
  own_copies_.push_back(weapons[slot].handle());
}

// The countdown starts full, so no hurt effect shows during the first hurtTime seconds. Damage
// still counts in that time.
void AMBPlayer::awake() { hurtTimeCount = hurtTime; }

void AMBPlayer::update() {
  if (hurtTimeCount > 0) hurtTimeCount -= time().delta_time;
  report_rounds();
}

void AMBPlayer::report_rounds() {
  const AMBWeapon* w = current();
  const int rounds = w ? w->ammoCount : 0;
  if (rounds == reported_rounds_) return;
  sl::SceneObject* hud = find_with_tag(tags::ingamegui);
  // With no HUD object the reported value stays as it was, so the send is tried again next frame.
  if (!hud) return;
  reported_rounds_ = rounds;
  world().send_message(*hud, msg::bullet_count_update, rounds);
}

void AMBPlayer::start() {
  if (!gameController) gameController = world().find_component<AMBGameController>();

  sl::SceneObject* canvas = gameController && gameController->gameCanvas ? gameController->gameCanvas.get() : gameCanvas.get();
  if (!playerInterface && canvas) {
    if (sl::Transform* t = canvas->transform().find("PlayerInterface")) playerInterface = rect_of(&t->object());
  }
  if (!crosshair) crosshair = rect_of(interface_child("Crosshair"));

  // The bonus is added to each copy's magazine: 5 designed rounds and a bonus of 3 give 8, and the
  // weapon starts with all 8. The sum is made in 64 bits and clamped, so a huge stored value
  // cannot overflow.
  const int clip_bonus = game_data::Instance(world())->ist_clip_size;
  for (size_t slot = 0; slot < weapons.size(); ++slot) {
    if (!weapons[slot]) continue;
    if (!owns_copy(slot)) make_own_copy(slot);
    if (!owns_copy(slot)) continue;  // never grow the designer's weapon
    AMBWeapon* w = weapons[slot].get();
    w->ammo = int(std::clamp<int64_t>(int64_t(clip_bonus) + w->ammo, INT32_MIN, INT32_MAX));
    w->ammoCount = w->ammo;
  }

  // Must come before SetWeapon and Reload below, which draw the rounds into this grid.
  if (!ammoGrid) ammoGrid = rect_of(interface_child("AmmoGrid"));

  if (!weapons.empty() && weapons[0]) {
    weaponIndex = 0;
    SetWeapon(0);
    Reload(true);
  } else {
    sl::log::warning("No default weapon assigned. Please assign at least one weapon in the weapons list or you won't be able to shoot");
  }

  NextItem();
  // The health the player starts with becomes the maximum, replacing any value set for it.
  // SetHealth below counts its icons from this, so the order matters.
  healthMax = health;

  if (!healthGrid) healthGrid = rect_of(interface_child("HealthGrid"));
  if (healthGrid) SetHealth();

  if (!deadMessage) {
    deadMessage = rect_of(interface_child("DeadMessage"));
    // Only a message found here is hidden; one assigned in the scene keeps its state.
    if (deadMessage) deadMessage->object().set_active(false);
  }
}

// The template icon counts as the first point, so a maximum of 5 makes 4 copies. Each call adds
// another set and removes none, so it fits only a grid that has not been filled yet.
void AMBPlayer::SetHealth() {
  sl::SceneObject* icon = child_of(healthGrid.get(), "Health");
  if (!icon) return;
  const int copies = capped_icons(healthMax - 1, "health");
  for (int i = 0; i < copies; ++i) clone_icon(world(), *icon, healthGrid->object(), true);
}

void AMBPlayer::SetWeapon(int setValue) {
  if (setValue < 0 || size_t(setValue) >= weapons.size()) return;
  // The index moves even when the slot is empty; current() then returns null and Reload does
  // nothing.
  weaponIndex = setValue;
  if (!weapons[size_t(setValue)]) return;
  // Catches a slot that was filled after start. Such a copy keeps its designed magazine size,
  // because the clip bonus is added only in start.
  if (!owns_copy(size_t(setValue))) make_own_copy(size_t(setValue));
  AMBWeapon* w = current();
  w->fireRateCount = 0;

  if (ammoGrid) {
    sl::Transform& grid = ammoGrid->transform();
    // All icons are hidden first, since the previous weapon may have had a larger magazine than
    // this one.
    for (size_t i = 0; i < grid.child_count(); ++i) grid.child(i)->object().set_active(false);
  }
  if (crosshair) {
    if (auto* image = crosshair->object().get_component<sl::Image>()) image->sprite = w->crosshair;
  }
  if (ammoGrid) {
    sl::SceneObject* bullet = child_of(ammoGrid.get(), "Ammo");
    const int icons = capped_icons(w->ammo, "bullet");
    // Existing icons are reused and clones are made only where the row is too short: with 6
    // children and a magazine of 8, two are cloned. The row shows the full magazine here; Reload
    // hides the spent rounds afterwards.
    for (ammoIndex = 0; ammoIndex < icons; ++ammoIndex) {
      sl::SceneObject* icon = child_at(ammoGrid.get(), ammoIndex);
      if (!icon && bullet) {
        icon = clone_icon(world(), *bullet, ammoGrid->object(), false);
        if (!icon) break;
      }
      if (!icon) break;
      icon->set_active(true);
      if (sl::Transform* t = icon->transform().find("AmmoIcon")) set_image(&t->object(), w->ammoIcon);
    }
  }
  set_image(interface_child("InventoryWeapons/Icon"), w->ammoIcon);
  set_image(interface_child("Player2InventoryWeapons/Icon"), w->ammoIcon);
}

// Refills the current weapon if asked, then matches the icon row to its rounds. With a magazine of
// 8 and 3 rounds left, icons 0 to 2 stay and 3 to 7 are hidden. Icons of rounds still held are
// switched on only when the weapon has a reload animation.
void AMBPlayer::Reload(bool refillAmmo) {
  AMBWeapon* w = current();
  if (!w) return;
  // Extra weapons are dropped when empty, not reloaded.
  if (weaponIndex != 0 && w->ammoCount <= 0) {
    // NextWeapon calls Reload in turn, but it settles on slot 0 or on a weapon with rounds, so
    // this branch is not entered again.
    NextWeapon();
    return;
  }
  if (refillAmmo) w->ammoCount = w->ammo;
  const int icons = capped_icons(w->ammo, "bullet");
  for (ammoIndex = 0; ammoIndex < icons; ++ammoIndex) {
    sl::SceneObject* icon = child_at(ammoGrid.get(), ammoIndex);
    if (!icon) continue;
    if (ammoIndex >= w->ammoCount) {
      icon->set_active(false);
    } else if (w->ammoReloadAnimation) {
      icon->set_active(true);
      if (sl::Transform* t = icon->transform().find("AmmoIcon")) play_clip(&t->object(), w->ammoReloadAnimation);
    }
  }
  sl::AudioSource* source = gameController ? gameController->soundSource.get() : nullptr;
  if (source && w->soundReload) {
    // The pitch follows the time scale, so slow motion also slows the reload sound.
    source->pitch = world().time().time_scale;
    source->play_one_shot(w->soundReload);
  }
}

void AMBPlayer::NextWeapon() {
  const int n = int(weapons.size());
  if (n == 0) return;
  const int remembered = weaponIndex;
  int i = weaponIndex + 1;
  if (i >= n || i < 0) i = 0;
  // Slot 0 is usable even with no rounds, because Reload can refill it. Any other slot needs a
  // weapon with rounds left.
  auto unusable = [&](int s) { return !weapons[size_t(s)] || (s != 0 && weapons[size_t(s)]->ammoCount <= 0); };
  // Running off the end settles on slot 0. From slot 0 of three, with slot 1 out of rounds and
  // slot 2 empty, the search ends at 0 again, so nothing changes and no reload sound plays.
  while (unusable(i)) {
    if (++i >= n) {
      i = 0;
      break;
    }
  }
  if (i != remembered) {
    SetWeapon(i);
    // The rounds are kept as they are; the call hides the icons of spent rounds that SetWeapon has
    // just switched on.
    Reload(false);
  }
}

// Finds the slot by its ammo icon, because the slots hold copies and not the weapon the pickup
// names. A weapon that matches no slot is ignored; none is added.
void AMBPlayer::PickupWeapon(AMBWeapon* weapon) {
  if (!weapon || !weapon->ammoIcon) return;
  for (size_t slot = 0; slot < weapons.size(); ++slot) {
    AMBWeapon* own = weapons[slot].get();
    if (!own || !(own->ammoIcon == weapon->ammoIcon)) continue;
    // Filled before the Reload below, which would otherwise take an empty extra weapon as used up
    // and switch away from it.
    own->ammoCount = own->ammo;
    SetWeapon(int(slot));
    Reload(true);
    return;
  }
}

// Stores the pickup in the first free slot and selects it. When all slots are taken it returns
// false and leaves the index equal to the slot count, a state NextItem handles.
bool AMBPlayer::PickupItem(AMBPickup* pickup) {
  const int n = int(items.size());
  for (itemIndex = 0; itemIndex < n; ++itemIndex) {
    if (items[size_t(itemIndex)]) continue;
    items[size_t(itemIndex)] = pickup;
    // NextItem begins one past the index, so stepping back makes it land on the new item: stored
    // in slot 2, the index becomes 1 and the search starts at 2.
    itemIndex -= 1;
    NextItem();
    return true;
  }
  return false;
}

// Selects the next filled slot after the current one and shows its icon and number. The index is
// -1 when nothing is selected.
void AMBPlayer::NextItem() {
  const int n = int(items.size());
  const int p = itemIndex;
  int i = p + 1;
  if (i >= n || i < 0) i = 0;
  for (; i < n; ++i) {
    AMBPickup* item = items[size_t(i)].get();
    if (!item) continue;
    itemIndex = i;
    if (sl::SceneObject* icon = interface_child("InventoryItems/Icon")) {
      icon->set_active(true);
      set_image(icon, item->itemIcon);
      if (sl::SceneObject* label = interface_child("InventoryItems/ButtonNext/Text"))
        if (auto* text = label->get_component<sl::Text>()) text->text = std::to_string(i);
    }
    return;
  }
  if (p >= n) {
    // After a failed PickupItem with nothing to select the index stays past the slots.
    itemIndex = p;
    return;
  }
  itemIndex = -1;
  // Wraps to the front. With four slots, 0 and 1 filled and index 1, slots 2 and 3 yield nothing,
  // so the second call starts at 0 and returns there. If slot 0 is empty the index stays -1 and
  // the next call searches from the front.
  if (n > 0 && items[0]) NextItem();
}

void AMBPlayer::UseItem() {
  // Hidden first; NextItem at the end shows it again if it finds another item.
  if (sl::SceneObject* icon = interface_child("InventoryItems/Icon")) icon->set_active(false);
  if (itemIndex < 0 || size_t(itemIndex) >= items.size()) return;
  AMBPickup* item = items[size_t(itemIndex)].get();
  if (!item) return;
  // The stored pickup's own values are used; no hidden copy of it is left in the scene.
  if (item->throwablePickup) instantiate(*item->throwablePickup, transform().position(), transform().rotation());
  const int heal = item->healthPickup;
  // The heal value is read before this line and the slot is cleared before NextItem, so the used
  // item cannot be selected again.
  items[size_t(itemIndex)] = nullptr;
  if (heal != 0) ChangeHealth(heal);
  NextItem();
}

void AMBPlayer::ChangeHealth(int changeValue) {
  if (changeValue > 0 && health < healthMax) {
    // Only the icons of points actually gained are animated: health 3 plus 4 with a maximum of 5
    // plays icons 3 and 4. It runs before health changes, as it needs the old value.
    const int64_t end = std::min<int64_t>(int64_t(health) + changeValue, healthMax);
    for (int64_t pos = health; pos < end; ++pos) {
      sl::SceneObject* icon = child_at(healthGrid.get(), int(pos));
      if (!icon) continue;
      if (sl::Transform* t = icon->transform().find("HealthIcon"))
        if (auto* anim = t->object().get_component<sl::Animation>()) anim->play("HealthGain");
    }
  }
  const int64_t raw = int64_t(health) + changeValue;
  // The upper bound is kept at 0 or more, because clamp requires that it is not below the lower
  // one.
  health = int(std::clamp<int64_t>(raw, 0, std::max(healthMax, 0)));
  // The countdown limits only the hurt effect; each hit takes its health even while the countdown
  // runs.
  if (changeValue < 0 && hurtTimeCount <= 0) {
    hurtTimeCount = hurtTime;
    if (gameController) gameController->HurtEffect(hurtEffect);
  }
  if (health <= 0) Die();
}

// Applies the same limits as ChangeHealth, but without icon animation or hurt effect, and leaves
// the hurt countdown alone.
void AMBPlayer::ChangeHealthHostageCasualty(int value) {
  const int64_t raw = int64_t(health) + value;
  health = int(std::clamp<int64_t>(raw, 0, std::max(healthMax, 0)));
  if (health <= 0) Die();
}

void AMBPlayer::Die() {
  if (isDead) return;
  // Set before the controller is told, so a call that comes back here during that step returns at
  // once.
  isDead = true;
  if (gameController) gameController->PlayerLost();

  // The second player's death takes down only that player's interface. It returns before the body,
  // canvas and GameOver steps, which belong to the other case.
  if (gameController && gameController->player2Object.get() == this) {
    if (deadMessage) {
      deadMessage->object().set_active(true);
      // A message found under the interface would vanish with it, so it moves up to the
      // interface's parent before the interface is hidden.
      if (playerInterface && playerInterface->transform().parent())
        deadMessage->transform().set_parent(playerInterface->transform().parent());
    }
    if (playerInterface) playerInterface->object().set_active(false);
    return;
  }

  if (auto* body = get_component<sl::Rigidbody>()) {
    // A kinematic body does not respond to forces, so this must be cleared before the explosion
    // push.
    body->is_kinematic = false;
    body->add_explosion_force(100, transform().position() + sl::Vec3{0, 0, 1}, 1, 1);
  }
  if (auto* collider = get_component<sl::Collider>()) collider->set_enabled(true);
  if (auto* anim = get_component<sl::Animation>()) anim->stop();
  if (gameCanvas) gameCanvas->set_active(false);
  if (gameController) world().send_message(gameController->object(), msg::GameOver, 2, sl::Receiver::required);
}

void AMBPlayer::ChangeScore(int changeValue) {
  // Added in 64 bits and clamped, so a score near the int limit stays there instead of wrapping
  // round.
  score = int(std::clamp<int64_t>(int64_t(score) + changeValue, INT32_MIN, INT32_MAX));
  if (!scoreText) return;
  scoreText->text = std::to_string(score);
  if (auto* anim = scoreText->object().get_component<sl::Animation>()) {
    // Stopped first so that a second score change during the animation starts it again.
    anim->stop();
    anim->play();
  }
}

void AMBPlayer::shoot_btn_called() {
  if (ammo_sprites_go) ammo_sprites_go->shoot_btn_called();
}

// Shows the reloading state and passes the call on; the weapon's rounds do not change here. The
// shoot buttons stay hidden until relaod_complete, which the controller's DoReload calls after its
// wait and the refill.
void AMBPlayer::realod_called() {
  for (auto& b : shoot_btn)
    if (b) b->set_active(false);
  if (relaod_text) relaod_text->set_active(true);
  if (ammo_sprites_go) ammo_sprites_go->reload_called();
}

// Undoes the button and text changes of realod_called. Calling it without a reload under way
// simply sets the same end state.
void AMBPlayer::relaod_complete() {
  for (auto& b : shoot_btn)
    if (b) b->set_active(true);
  if (relaod_text) relaod_text->set_active(false);
}

}  // namespace Ambush
