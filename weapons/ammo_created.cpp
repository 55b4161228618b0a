/*
 * Shows as many round sprites as the player's current weapon has ammunition, then plays a clip on
 * one sprite per shot and on the whole magazine after a reload. The shot and reload messages drive
 * it, with ammo_fired as the index of the next sprite to spend.
 */
#include "weapons/ammo_created.h"

#include "engine/anim/animation.h"
#include "engine/core/reflect_codecs.h"
#include "mission/AMBPlayer.h"
#include "mission/names.h"

SL_REGISTER(ammo_created)

void ammo_created::reflect(sl::TypeBuilder<ammo_created>& t) {
  t.field("ammo_sprite", &ammo_created::ammo_sprite);
  t.field("total_ammo", &ammo_created::total_ammo);
  t.field("ammo_activated", &ammo_created::ammo_activated);
  t.field("ammo_fired", &ammo_created::ammo_fired);
  t.message("shoot_btn_called", &ammo_created::shoot_btn_called);
  t.message("reload_called", &ammo_created::reload_called);
  t.message("again_on_sprites", &ammo_created::again_on_sprites);
}

namespace {
// Prefers the record on the tagged player and searches the whole world only if that object is
// absent or lacks one.
Ambush::AMBPlayer* find_player(const sl::Behaviour& self) {
  if (sl::SceneObject* p = self.find_with_tag(tags::Player))
    if (auto* rec = p->get_component<Ambush::AMBPlayer>()) return rec;
  return self.world().find_component<Ambush::AMBPlayer>();
}
}  // namespace

void ammo_created::start() {
  show_magazine();
  // The player record fills its magazine on its own first frame, which may come after this one.
  start_routine([](ammo_created* self) -> sl::Routine {
    co_await sl::next_frame();
    self->show_magazine();
  }(this));
}

void ammo_created::show_magazine() {
  total_ammo = 0;
  if (Ambush::AMBPlayer* player = find_player(*this))
    if (Ambush::AMBWeapon* weapon = player->current()) total_ammo = weapon->ammoCount;
  for (auto& s : ammo_sprite)
    if (s) s->set_active(false);
  int shown = 0;
  // Empty entries count too: a total of 3 covers entries 0 to 2 even if one is null.
  for (auto& s : ammo_sprite) {
    if (s) s->set_active(true);
    if (++shown == total_ammo) break;
  }
}

void ammo_created::play_on(size_t i, const char* clip) {
  if (i >= ammo_sprite.size() || !ammo_sprite[i]) return;
  if (auto* anim = ammo_sprite[i]->get_component<sl::Animation>()) anim->play(clip);
}

void ammo_created::shoot_btn_called() {
  // The index is checked before the size_t cast, and ammo_fired still advances when no sprite is
  // left to animate.
  if (ammo_fired >= 0 && size_t(ammo_fired) < ammo_sprite.size()) play_on(size_t(ammo_fired), "AmmoShoot");
  ammo_fired += 1;
}

void ammo_created::reload_called() {
  ammo_fired = 0;
  // The counter is reset at once, but the sprites reload a second later, through the name
  // registered in reflect.
  invoke("again_on_sprites", 1.0f);
}

void ammo_created::again_on_sprites() {
  ammo_activated = 0;
  for (size_t i = 0; i < ammo_sprite.size() && ammo_activated < total_ammo; ++i) {
    play_on(i, "AmmoReload");
    ++ammo_activated;
  }
}
