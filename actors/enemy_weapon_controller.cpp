/*
 * Drives a gun through two states: waiting and firing. Once the HUD reports Mode 0, update turns
 * the gun to the stored player position and either tests the distance or calls shoot, which lets a
 * shot through when fire_rate has passed and hands the cloning to fire. For a gun with rockets,
 * can_fire_change counts the shots and picks the next mode, changing fire_rate with it. Nothing in
 * this class clears can_fire, so a gun that has opened fire stays in that state.
 */
#include "actors/enemy_weapon_controller.h"

#include "actors/enemy_bullet_mover.h"
#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"
#include "mission/names.h"
#include "weapons/names.h"

SL_REGISTER(enemy_weapon_controller)

namespace {
constexpr int k_test_every = 5;     // frames between the distance checks
constexpr int k_burst = 50;         // bullets of one burst
constexpr float k_rocket_rate = 3;  // seconds between rockets
}  // namespace

void enemy_weapon_controller::reflect(sl::TypeBuilder<enemy_weapon_controller>& t) {
  t.field("fire_rate", &enemy_weapon_controller::fire_rate);
  t.field("simple_fire_rate", &enemy_weapon_controller::simple_fire_rate);
  t.field("rocket_fire_rate", &enemy_weapon_controller::rocket_fire_rate);
  t.field("has_rocket", &enemy_weapon_controller::has_rocket);
  t.field("fire_rocket_on", &enemy_weapon_controller::fire_rocket_on);
  t.field("is_heli", &enemy_weapon_controller::is_heli);
  t.field("min_distance", &enemy_weapon_controller::min_distance);
  t.field("bullet_prefab", &enemy_weapon_controller::bullet_prefab);
  t.field("rocket_prefab", &enemy_weapon_controller::rocket_prefab);
  t.field("bullet_pos", &enemy_weapon_controller::bullet_pos);
  t.field("player", &enemy_weapon_controller::player);
  t.field("player_pos", &enemy_weapon_controller::player_pos);
  t.field("can_fire", &enemy_weapon_controller::can_fire);
  t.field("next_fire_time", &enemy_weapon_controller::next_fire_time);
  t.field("number_of_fire", &enemy_weapon_controller::number_of_fire);
  t.field("bullet_counter", &enemy_weapon_controller::bullet_counter);
  t.field("counter", &enemy_weapon_controller::counter);
  t.field("gui_script", &enemy_weapon_controller::gui_script);
  t.message("start_firing", &enemy_weapon_controller::start_firing);
}

void enemy_weapon_controller::start() {
  player = find_with_tag(tags::Player);
  if (player) player_pos = player->transform().position();
  if (has_rocket) {
    // The bullet rate has to be saved before fire_rate is overwritten below; can_fire_change
    // restores it from here whenever bullets are drawn.
    simple_fire_rate = fire_rate;
    rocket_fire_rate = k_rocket_rate;
    fire_rocket_on = random().range(0, 2) == 0;
    fire_rate = fire_rocket_on ? rocket_fire_rate : simple_fire_rate;
  } else {
    simple_fire_rate = fire_rate;
  }
  if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) gui_script = hud->get_component<InGameGUI>();
}

void enemy_weapon_controller::update() {
  // Without the HUD there is no playing mode to wait for: nothing is fired.
  if (!gui_script || gui_script->Mode != 0) return;
  // Looking at a point that coincides with the gun gives no direction, so the turn is skipped
  // then.
  if (glm::length(player_pos - transform().position()) > 1e-4f) transform().look_at(player_pos);
  if (can_fire) {
    shoot();
    return;
  }
  // The distance is tested on every fifth waiting frame, and measured from the root of the
  // hierarchy, not from the gun itself.
  if (++counter < k_test_every) return;
  counter = 0;
  if (player && glm::length(player->transform().position() - transform().root().position()) < min_distance) can_fire = true;
}

sl::Vec3 enemy_weapon_controller::aim_point() {
  // The upper bound is exclusive, so each offset is 0, 1, 2 or 3 units; depth along z is not
  // scattered.
  return player_pos + sl::Vec3(float(random().range(0, 4)), float(random().range(0, 4)), 0);
}

sl::SceneObject* enemy_weapon_controller::fire(const sl::Ref<sl::SceneObject>& prefab, bool turn_to_target) {
  if (!prefab) return nullptr;
  const sl::Vec3 muzzle = bullet_pos ? bullet_pos->transform().position() : transform().position();
  // The clone starts unrotated at the muzzle, or at the gun itself when bullet_pos is unset. Mover
  // and rotation share one drawn aim point, so a turned rocket faces the spot it was given.
  sl::SceneObject* shot = instantiate(*prefab, muzzle, sl::quat_identity());
  if (!shot) return nullptr;
  const sl::Vec3 aim = aim_point();
  if (auto* mover = shot->get_component<enemy_bullet_mover>()) mover->set_target(aim);
  if (turn_to_target && glm::length(aim - muzzle) > 1e-4f) shot->transform().look_at(aim);
  return shot;
}

void enemy_weapon_controller::shoot() {
  const float now = float(time().time);
  // At most one shot leaves per frame, so the real interval rounds up to whole frames: with 0.04
  // and frames of 1/60 s, a shot comes about every third frame, 0.05 s apart.
  if (now <= next_fire_time + fire_rate) return;
  next_fire_time = now;
  const bool cue = is_heli && find_with_tag(tags::interactive_sound);
  if (!has_rocket) {
    fire(bullet_prefab, false);
    if (cue) world().send_message(*find_with_tag(tags::interactive_sound), msg::play_fire_sound);
    return;
  }
  if (fire_rocket_on) {
    fire(rocket_prefab, true);
    ++number_of_fire;
    // A limit of 1 means that the mode is drawn again after every rocket.
    can_fire_change(1);
    return;
  }
  fire(bullet_prefab, false);
  if (cue) world().send_message(*find_with_tag(tags::interactive_sound), msg::play_fire_sound);
  ++number_of_fire;
  can_fire_change(k_burst);
  // bullet_counter is not reset with the burst, so the message goes out for this gun's first
  // bullet alone.
  if (++bullet_counter == 1)
    if (sl::Camera* cam = sl::Camera::main(world())) world().send_message(cam->object(), msg::play_under_heavy_fire);
}

void enemy_weapon_controller::can_fire_change(int max) {
  // For bullets max is 50: calls with 1 to 49 return here, the 50th starts a new draw. The same
  // mode can come up again, so two bursts may run together.
  if (number_of_fire < max) return;
  number_of_fire = 0;
  fire_rocket_on = random().range(0, 2) == 0;
  fire_rate = fire_rocket_on ? rocket_fire_rate : simple_fire_rate;
}
