/*
 * The stored rifle number picks a rifle once at the start, and later commands go through
 * CurrentGun, so with no rifle in hand Shoot, Zoom, Reload and ZoomAdjust do nothing. Switching
 * puts the whole list away before it brings one rifle out. HoldBreath goes past the rifle to the
 * camera motor, which is looked up from the rig's root at each call.
 */
#include "weapons/GunHanddle.h"

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "frontend/game_data.h"
#include "weapons/FPSController.h"
#include "weapons/Gun.h"

SL_REGISTER(GunHanddle)

void GunHanddle::reflect(sl::TypeBuilder<GunHanddle>& t) {
  t.field("FPScamera", &GunHanddle::FPScamera);
  t.field("Guns", &GunHanddle::Guns);
  t.field("GunIndex", &GunHanddle::GunIndex);
  t.field("CurrentGun", &GunHanddle::CurrentGun);
  t.message("Shoot", &GunHanddle::Shoot);
  t.message("Zoom", &GunHanddle::Zoom);
  t.message("Reload", &GunHanddle::Reload);
  t.message("ZoomAdjust", &GunHanddle::ZoomAdjust);
  t.message("HoldBreath", &GunHanddle::HoldBreath);
  t.message("SwitchGun", static_cast<void (GunHanddle::*)(int)>(&GunHanddle::SwitchGun));
  t.message("hide_gun", &GunHanddle::hide_gun);
}

void GunHanddle::start() {
  if (Guns.empty())
    for (Gun* g : object().get_components_in_children<Gun>(true)) Guns.emplace_back(g);
  if (sl::Camera* cam = FPScamera.get()) {
    for (auto& g : Guns) {
      if (!g) continue;
      g->NormalCamera = cam;
      g->fovTemp = cam->field_of_view;
    }
  }
  // The stored rifle number counts from 1, the list from 0. A number outside the list (bad
  // settings) takes the first rifle rather than none.
  const int number = game_data::Instance(world())->ist_weapon_no();
  // Number 1 gives index 0. With three rifles, number 4 gives 3, which equals the size and falls
  // back to 0, as does number 0, which gives -1.
  int index = number - 1;
  if (index < 0 || index >= int(Guns.size())) {
    if (!Guns.empty())
      sl::log::warnf("{}: GunHanddle: stored rifle number {} is not one of the {} rifles; the first is taken",
                     world().path_of(object()), number, Guns.size());
    index = 0;
  }
  SwitchGun(index);
}

FPSController* GunHanddle::motor() const { return transform().root().object().get_component_in_children<FPSController>(); }

void GunHanddle::Shoot() {
  if (Gun* g = CurrentGun.get()) g->Shoot();
}

void GunHanddle::Zoom() {
  if (Gun* g = CurrentGun.get()) g->Zoom();
}

void GunHanddle::Reload() {
  if (Gun* g = CurrentGun.get()) g->Reload();
}

void GunHanddle::ZoomAdjust(int delta) {
  if (Gun* g = CurrentGun.get()) g->ZoomDelta(delta);
}

void GunHanddle::HoldBreath(float noiseMult) {
  if (!CurrentGun) return;
  if (FPSController* m = motor()) m->Holdbreath(noiseMult);
}

void GunHanddle::SwitchGun(int index) {
  sl::Camera* cam = FPScamera.get();
  // This leaves before the loop that puts rifles away, so with the camera off the rifle in hand
  // stays as it is.
  if (!cam || !cam->enabled()) return;
  for (auto& g : Guns)
    if (g) g->SetActive(false);
  // On this path GunIndex and CurrentGun keep their previous values.
  if (index < 0 || index >= int(Guns.size()) || !Guns[size_t(index)]) return;
  GunIndex = index;
  CurrentGun = Guns[size_t(index)];
  CurrentGun->SetActive(true);
}

void GunHanddle::SwitchGun() {
  if (Guns.empty()) return;
  // With three rifles, index 2 goes to (2 + 1) % 3 = 0. The empty check above keeps the modulo
  // from dividing by zero.
  SwitchGun((GunIndex + 1) % int(Guns.size()));
}

void GunHanddle::hide_gun() {
  // The zoom flag is shared by the rifles, so it is cleared even with none in hand.
  Gun::Zooming = false;
  if (Gun* g = CurrentGun.get()) g->object().set_active(false);
}
