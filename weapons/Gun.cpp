/*
 * Runs one rifle: its firing cycle, its scope and sway, and what a round does to the thing it
 * strikes. A shot is one ray through the middle of the screen; its hit is traced to the soldier or
 * object it belongs to, and tags then choose the outcome. Shoot only starts the cooldown, while
 * the per-frame state machine brings the rifle back to ready, bolts in a new magazine or reloads,
 * paced by the animation clips. Scope and alarm are static state shared with other code and reset
 * when a rifle starts.
 */
#include "weapons/Gun.h"

#include <algorithm>
#include <cmath>

#include "actors/GameManager.h"
#include "actors/enemy_damage.h"
#include "actors/enemy_weapon_controller.h"
#include "actors/names.h"
#include "engine/anim/animation.h"
#include "engine/anim/camera_shake.h"
#include "engine/audio/audio_source.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "frontend/game_data.h"
#include "frontend/names.h"
#include "mission/HitEvent.h"
#include "weapons/FPSController.h"
#include "weapons/bullet_manager.h"
#include "weapons/names.h"

SL_REGISTER(Gun)

bool Gun::Zooming = false;
// ZoomDelta keeps this between 0 and the last index of ZoomFOVLists.
int Gun::IndexZoom = 0;
// Set by the first hit on an enemy, so that the soldiers are alerted once and not by every later
// hit.
bool Gun::flag_alarmed = false;

void Gun::reflect(sl::TypeBuilder<Gun>& t) {
  t.field("Explosion", &Gun::Explosion);
  t.field("sparks_particles", &Gun::sparks_particles);
  t.field("Shell", &Gun::Shell);
  t.field("ShellSpawn", &Gun::ShellSpawn);
  t.field("NormalCamera", &Gun::NormalCamera);
  t.field("golden_bullet_obj", &Gun::golden_bullet_obj);
  t.field("golden_bullet_pos", &Gun::golden_bullet_pos);
  t.field("zoom_panel", &Gun::zoom_panel);
  t.field("non_zoom_panel", &Gun::non_zoom_panel);
  t.field("zoom_slider", &Gun::zoom_slider);
  t.field("clip_size_panel", &Gun::clip_size_panel);
  t.field("head_shot_obj", &Gun::head_shot_obj);
  t.field("crosshair_anim", &Gun::crosshair_anim);
  t.field("SoundGunFire", &Gun::SoundGunFire);
  t.field("SoundBoltStart", &Gun::SoundBoltStart);
  t.field("SoundBoltEnd", &Gun::SoundBoltEnd);
  t.field("SoundReloadStart", &Gun::SoundReloadStart);
  t.field("SoundReloadEnd", &Gun::SoundReloadEnd);
  t.field("ZoomFOVLists", &Gun::ZoomFOVLists);
  t.field("FireRate", &Gun::FireRate);
  t.field("KickPower", &Gun::KickPower);
  t.field("CooldownTime", &Gun::CooldownTime);
  t.field("BoltTime", &Gun::BoltTime);
  t.field("MouseSensitive", &Gun::MouseSensitive);
  t.field("MouseSensitiveZoom", &Gun::MouseSensitiveZoom);
  t.field("HideGunWhileZooming", &Gun::HideGunWhileZooming);
  t.field("SemiAuto", &Gun::SemiAuto);
  t.field("InfinityAmmo", &Gun::InfinityAmmo);
  t.field("Active", &Gun::Active);
  t.field("AmmoIn", &Gun::AmmoIn);
  t.field("Clip", &Gun::Clip);
  t.field("ClipSize", &Gun::ClipSize);
  t.field("AmmoPack", &Gun::AmmoPack);
  t.field("IdlePose", &Gun::IdlePose);
  t.field("ShootPose", &Gun::ShootPose);
  t.field("ReloadPose", &Gun::ReloadPose);
  t.field("BoltPose", &Gun::BoltPose);
  t.field("gunState", &Gun::gunState);
  t.field("timefire", &Gun::timefire);
  t.field("cooldowntime", &Gun::cooldowntime);
  t.field("boltout", &Gun::boltout);
  t.field("audiosource", &Gun::audiosource);
  t.field("fovTemp", &Gun::fovTemp);
  t.field("rotationTemp", &Gun::rotationTemp);
  t.field("positionTemp", &Gun::positionTemp);
  t.field("FPSmotor", &Gun::FPSmotor);
  t.field("screen_width_mid", &Gun::screen_width_mid);
  t.field("screen_height_mid", &Gun::screen_height_mid);
  t.field("zoom_threshold", &Gun::zoom_threshold);
  t.field("clip_size_bullets", &Gun::clip_size_bullets);
  t.field("bullet_missed", &Gun::bullet_missed);
  t.field("cons_bullet_miss", &Gun::cons_bullet_miss);
  t.field("headshot_bool", &Gun::headshot_bool);
  t.static_field("Zooming", &Gun::Zooming);
  t.static_field("IndexZoom", &Gun::IndexZoom);
  t.static_field("flag_alarmed", &Gun::flag_alarmed);
  t.message("SetActive", &Gun::SetActive);
  t.message("Shoot", &Gun::Shoot);
  t.message("Zoom", &Gun::Zoom);
  t.message("ZoomDelta", &Gun::ZoomDelta);
  t.message("Reload", &Gun::Reload);
  t.message("bullet_fired", &Gun::bullet_fired);
  t.message("do_headshot_things", &Gun::do_headshot_things);
  t.message("alarm_enemies", &Gun::alarm_enemies);
}

// Tags of targets that belong to other parts of the game (the helicopter, the levels'
// ground and cover). Nothing in the game carries them yet, so they stay here until their owners'
// names headers declare them.
namespace gun_names {
inline constexpr sl::Tag blocker{"blocker"};                    // cover that only wastes rounds
inline constexpr sl::Tag terrain{"terrain"};                    // the ground: sparks, alerts soldiers nearby
inline constexpr sl::Tag heli_wander{"heli_wander"};            // the helicopter the rifle can bring down
inline constexpr sl::Tag gun_stop{"gun_stop"};                  // the helicopter's weapon
inline constexpr sl::Tag wood{"wood"};                          // wooden cover: the crosshair darkens on it
}  // namespace gun_names

namespace {

// Rays of the shot skip "Ignore Raycast" and the rig's own layer; the crosshair's only the rig's.
constexpr int k_rig_layer = *sl::layer_named("player_rig");
// The ray starts at the rig's own camera, so the rig's colliders have to be left out or they could
// take the shot.
constexpr uint32_t k_shot_mask = sl::Physics::k_all_layers & ~(1u << sl::Physics::k_ignore_raycast_layer) & ~(1u << k_rig_layer);
constexpr uint32_t k_tint_mask = sl::Physics::k_all_layers & ~(1u << k_rig_layer);

bool is_enemy(const sl::SceneObject& o) { return o.compare_tag(tags::Enemy) || o.compare_tag(tags::enemy_soldier); }

// The soldier or vehicle a collider belongs to: the nearest ancestor (or itself) tagged as an
// enemy or a fallen soldier, else the root of its hierarchy.
sl::SceneObject& owner_of(sl::SceneObject& collider) {
  // The walk starts at the collider itself and goes up, so an untagged arm yields its soldier even
  // when the soldier stands under a grouping object. The root is the fallback, so there is always
  // an object to return.
  for (sl::Transform* t = &collider.transform(); t; t = t->parent()) {
    sl::SceneObject& o = t->object();
    if (is_enemy(o) || o.compare_tag(tags::dead_soldier)) return o;
  }
  return collider.transform().root().object();
}

bool is_fallen(const sl::SceneObject& o) {
  // Either sign is enough: the tag, or the flag of a soldier that still carries another tag.
  if (o.compare_tag(tags::dead_soldier)) return true;
  const auto* soldier = o.get_component<enemy_damage>();
  return soldier && soldier->is_dead;
}

// The hit event of a round that struck `hit`; no shooter record or mission controller fires it.
Ambush::HitEvent event_of(const sl::RaycastHit& hit, float damage = 0, bool head = false) {
  // The hit must have an object, which Shoot checks before it resolves anything. The defaults
  // serve hits that deal no damage, such as those on the ground.
  return {hit.point, hit.normal, hit.distance, hit.object, &hit.object->transform().root().object(), {}, {}, damage, head};
}

// Switches a behaviour of another subsystem on or off by its type name; absent types and
// components are skipped.
void set_enabled_by_type(sl::SceneObject* o, std::string_view type_name, bool on) {
  if (!o) return;
  // The lookup by name at run time spares this file a dependency on the other subsystem's header.
  const sl::TypeInfo* type = sl::TypeRegistry::get().find(type_name);
  if (!type) return;
  if (sl::Component* c = o->get_component(*type)) c->set_enabled(on);
}

}  // namespace

void Gun::shake_main_camera() const {
  if (sl::SceneObject* cam = find_with_tag(sl::k_main_camera_tag))
    if (auto* shake = cam->get_component<sl::camera_shake>()) shake->set_enabled(true);
}

void Gun::awake() {
  // The sway in fixed_update moves the transform every step, so the rest pose is stored before it
  // begins and stays the centre of the movement.
  rotationTemp = transform().local_rotation();
  positionTemp = transform().local_position();
  bullet_missed = 0;
}

void Gun::start() {
  // These are static and survive a scene change, so each mission has to clear them.
  flag_alarmed = false;
  IndexZoom = 0;
  Zooming = false;
  anim_ = get_component<sl::Animation>();
  // Bolting and reloading end when their clips have run far enough. The weapon view is hidden
  // while zoomed, and a clip that paused when unseen would leave the rifle stuck in that state.
  if (anim_) anim_->animate_when_not_visible = true;
  FPSmotor = rig_root().get_component_in_children<FPSController>();
  if (zoom_panel) zoom_panel->set_active(false);
  audiosource = get_component<sl::AudioSource>();
  // The unzoomed view is read once, before any zoom changes it, and is what the camera returns to.
  if (NormalCamera) fovTemp = NormalCamera->field_of_view;
  game_data* data = game_data::Instance(world());
  int size = data->ist_clip_size;
  if (size < 1) {
    // A magazine of no rounds would bolt for ever without firing.
    sl::log::warnf("{}: Gun: stored clip size {} is below 1; the rifle holds 1 round", world().path_of(object()), size);
    size = 1;
  }
  clip_size_bullets = AmmoIn = size;
  screen_width_mid = world().screen_width() / 2;
  screen_height_mid = world().screen_height() / 2;
  // An upgrade of 1 gives 35 and of 3 gives 45. This is how many degrees the full slider takes off
  // the starting 40.
  zoom_threshold = float(data->zoom) * 5 + 30;
  if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) world().send_message(*hud, msg::bullet_count_update, AmmoIn);
}

sl::SceneObject& Gun::rig_root() const { return transform().root().object(); }

void Gun::play(const sl::Asset<sl::AudioClip>& clip, float volume) const {
  if (clip && audiosource) audiosource->play_one_shot(clip, volume);
}

bool Gun::has_clip(sl::Animation& anim, const std::string& pose) const { return anim.state(pose) != nullptr; }

bool Gun::fade_to_default(sl::Animation& anim, const std::string& pose) const {
  sl::AnimationState* s = anim.state(pose);
  if (!s) return false;
  // The pose also becomes the component's default clip. A missing pose leaves the animation
  // untouched.
  anim.clip = s->clip();
  anim.cross_fade(pose, 0.5f);
  return true;
}

float Gun::clip_time(sl::Animation& anim, const std::string& pose) const {
  sl::AnimationState* s = anim.state(pose);
  // A missing clip, or one that ran out and stopped, counts as played through.
  if (!s || !s->enabled) return 1;
  return s->normalized_time();
}

// ---- every physics step: the rifle sways with the view and the walk

void Gun::fixed_update() {
  FPSController* motor = FPSmotor.get();
  if (!Active || !motor) return;
  const float dt = time().delta_time;
  // FPSController reports a velocity of zero, which selects b = 0 and a = 0.05. The sine is then 0
  // and the cosine 1, so the rifle settles 0.05 * 0.3 = 0.015 above its rest position. A speed
  // from 1 to 2 would keep the starting values.
  const float speed = std::clamp(0.5f * glm::length(motor->velocity()), 0.0f, 10.0f);
  float b = 1, a = 0.1f;
  if (speed > 2) {
    b = 1.4f;
    a = 0.2f;
  } else if (speed < 1) {
    b = 0;
    a = 0.05f;
  }
  const float t = float(time().time);
  const sl::Vec3 offset{a * 0.2f * std::sin(b * t * 5), a * 0.3f * std::cos(b * t * 10), 0};
  // The easing covers 8 percent of the distance in a step of 0.02 s, which smooths jumps in the
  // target.
  transform().set_local_position(sl::lerp(transform().local_position(), positionTemp + offset, 4 * dt));
  const sl::Vec3 rest = sl::euler_from_quat(rotationTemp);
  // The target is built from the rest pose, not from the current one, so the rifle swings back
  // once the view stops turning.
  const sl::Vec3 target{rest.x + motor->rotationDif.x, rest.y + motor->rotationDif.y, rest.z + 7 * motor->direction.x};
  transform().set_local_rotation(sl::quat_slerp(transform().local_rotation(), sl::quat_from_euler(target), 3 * dt));
}

// ---- every frame

void Gun::update() {
  FPSController* motor = FPSmotor.get();
  // HideGun takes the visibility, hence the negation. While NormalCamera is off, the weapon view
  // keeps its last state.
  if (HideGunWhileZooming && motor && NormalCamera && NormalCamera->enabled()) motor->HideGun(!Zooming);
  sl::Animation* anim = anim_.get();
  // An inactive rifle stops here, before it could write the motor's sensitivity or the camera's
  // field of view over the values of the one in use.
  if (!anim || !Active) return;
  run_cycle(*anim);
  if (motor) {
    motor->sensitivityXMult = motor->sensitivityYMult = Zooming ? MouseSensitiveZoom : MouseSensitive;
    motor->Noise = Zooming;
  }
  apply_field_of_view();
  // Slow motion lowers the pitch, but not below half: a time scale of 0.05 still plays at 0.5.
  if (audiosource) audiosource->pitch = std::max(time().time_scale, 0.5f);
  tint_crosshair();
}

void Gun::run_cycle(sl::Animation& anim) {
  FPSController* motor = FPSmotor.get();
  const float now = float(time().time);
  // One state is handled per frame. A normal round goes from cooldown to ready; an empty magazine
  // leads through bolting, and with no spare magazine through reload_requested and reloading
  // first.
  switch (gunState) {
    case ready:
      // A loaded rifle waits here for Shoot.
      if (AmmoIn > 0) break;
      if (Clip <= 0) {
        gunState = reload_requested;
        break;
      }
      fade_to_default(anim, BoltPose);
      gunState = bolting;
      if (motor && Zooming) {
        motor->CameraForceRotation({0, 0, 20});
        motor->Stun(0.2f);
      }
      play(SoundBoltStart);
      // Clip counts spare magazines. One is taken as the bolt starts, but its rounds reach AmmoIn
      // only when the bolt finishes.
      Clip -= 1;
      break;
    case cooldown:
      // The two names differ only in case: cooldowntime is the moment of the last shot,
      // CooldownTime the length of the wait.
      if (now >= cooldowntime + CooldownTime) gunState = ready;
      break;
    case bolting: {
      const float progress = clip_time(anim, BoltPose);
      // The progress stays above BoltTime for the rest of the clip, so boltout limits the bolt to
      // one shell. Shoot clears it for the next one.
      if (progress > BoltTime && !boltout) {
        boltout = true;
        eject_shell();
        if (motor && Zooming) {
          motor->CameraForceRotation({0, 0, -5});
          motor->Stun(0.1f);
        }
      }
      if (progress > 0.9f) {
        gunState = ready;
        AmmoIn = clip_size_bullets;
        bullet_fired();
        play(SoundBoltEnd);
      }
      break;
    }
    case reload_requested:
      // With an empty AmmoPack the rifle stays in this state and cannot fire until the pack is
      // filled.
      if (AmmoPack <= 0) break;
      // A rifle without a reload clip reloads at once instead of waiting for ever.
      fade_to_default(anim, ReloadPose);
      gunState = reloading;
      Zooming = false;
      play(SoundReloadStart);
      break;
    case reloading:
      if (clip_time(anim, ReloadPose) > 0.9f) {
        gunState = ready;
        if (InfinityAmmo) {
          Clip = ClipSize;
        } else {
          // With 5 in the pack and a ClipSize of 3, the first reload gives 3 and leaves 2, and the
          // next gives 2 and leaves 0. AmmoIn is not filled here: an empty rifle bolts on the
          // following frame, which does that.
          Clip = std::min(AmmoPack, ClipSize);
          AmmoPack = std::max(AmmoPack - Clip, 0);
        }
        if (Clip > 0) {
          if (has_clip(anim, IdlePose)) anim.cross_fade(IdlePose);
          play(SoundReloadEnd);
        }
      }
      break;
    default:
      // gunState is a reflected field, so a value outside the enum can arrive; it falls back to
      // ready.
      gunState = ready;
      break;
  }
}

void Gun::apply_field_of_view() {
  sl::Camera* cam = NormalCamera.get();
  if (!cam) return;
  if (!Zooming) {
    // Leaving the scope covers a tenth of the remaining way per frame: from 40 towards 60 the view
    // goes to 42, then 43.8. Zooming in is set directly.
    cam->field_of_view += (fovTemp - cam->field_of_view) / 10.0f;
  } else if (!ZoomFOVLists.empty()) {
    const float slider = zoom_slider ? zoom_slider->value() : 0.0f;
    // With a threshold of 35 the half slider gives 22.5 and the full slider 5. With 45 the full
    // slider would give -5, which the next line turns into 5. A missing slider counts as 0 and
    // gives 40.
    float fov = 40 - slider * zoom_threshold;
    if (fov < 0) fov = 5;
    cam->field_of_view = fov;
  }
}

void Gun::tint_crosshair() {
  sl::Camera* main = sl::Camera::main(world());
  auto* physics = world().service<sl::Physics>();
  if (!main || !physics) return;
  const sl::Ray ray = main->screen_point_to_ray({float(screen_width_mid), float(screen_height_mid)});
  const auto hit = physics->raycast(ray.origin, ray.direction, k_ray_length, k_tint_mask);
  // Aiming at nothing, such as the sky, keeps the last colour.
  if (!hit || !hit->object) return;
  // A soldier is recognised by the tag of his root, so his limbs darken the crosshair too, while
  // wood must be tagged on the struck object itself.
  const bool dark = hit->object->transform().root().object().compare_tag(tags::enemy_soldier) || hit->object->compare_tag(gun_names::wood);
  if (!non_zoom_panel) return;
  if (auto* image = non_zoom_panel->get_component<sl::Image>()) image->color = dark ? sl::Color{0, 0, 0, 1} : sl::Color{1, 1, 1, 1};
}

void Gun::eject_shell() {
  if (!Shell || !ShellSpawn) return;
  const sl::Transform& at = ShellSpawn->transform();
  sl::SceneObject* shell = instantiate(*Shell, at.position(), at.rotation());
  if (!shell) return;
  if (auto* body = shell->get_component<sl::Rigidbody>()) {
    body->add_force(at.right() * 2.0f);
    const sl::Vec3 spin{random().range(0.0f, 360.0f), random().range(0.0f, 360.0f), random().range(0.0f, 360.0f)};
    // A random spin makes the shells tumble differently.
    body->add_torque(spin * 10.0f);
  }
  // Shells are removed after 5 s so that they do not pile up during a mission.
  destroy(*shell, 5);
}

// ---- commands from the weapon holder

void Gun::SetActive(bool active) {
  Active = active;
  object().set_active(active);
  Zooming = false;
  if (zoom_panel) zoom_panel->set_active(false);
  IndexZoom = 0;
  // The view is set back at once, because update no longer eases it for an inactive rifle.
  if (NormalCamera) NormalCamera->field_of_view = fovTemp;
}

void Gun::Zoom() {
  // Only the flag and the panels change here; the camera and the motor follow in the next update.
  Zooming = !Zooming;
  if (zoom_panel) zoom_panel->set_active(Zooming);
  if (non_zoom_panel) non_zoom_panel->set_active(!Zooming);
}

void Gun::ZoomDelta(int plus) {
  if (!Active) return;
  if (plus > 0) {
    // The size is cast before the subtraction: for an empty list the result is -1 and no step is
    // taken, where unsigned arithmetic would wrap to a huge limit. With three steps the index
    // stops at 2.
    if (IndexZoom < int(ZoomFOVLists.size()) - 1) IndexZoom += 1;
  } else if (IndexZoom > 0) {
    IndexZoom -= 1;
  }
}

void Gun::Reload() {
  // A request during cooldown, bolting or a running reload is dropped, so it cannot break off a
  // cycle halfway.
  if (gunState == ready) gunState = reload_requested;
}

void Gun::bullet_fired() {
  // The panel receives the number of rounds left, after a refill as well as after a shot.
  if (clip_size_panel) world().send_message(*clip_size_panel, msg::set_bullet_active, AmmoIn);
}

void Gun::do_headshot_things() {
  // This is also a message, so it can arrive when the last shot was no head shot; it then scores
  // nothing.
  if (!headshot_bool) return;
  if (head_shot_obj) {
    // Shown afresh, so its own clip plays again for this shot.
    head_shot_obj->set_active(false);
    head_shot_obj->set_active(true);
  }
  GameManager::headshot_count += 1;
  if (sl::SceneObject* voice = find_with_tag(tags::interactive_sound)) world().send_message(*voice, msg::play_head_shot);
}

void Gun::alarm_enemies() {
  for (sl::SceneObject* s : find_all_with_tag(tags::enemy_soldier)) world().send_message(*s, msg::start_shooting);
}

// ---- the shot

void Gun::Shoot() {
  const float now = float(time().time);
  // A refused call has no effect at all: no sound, no kick and no count. Held fire relies on this.
  if (!Active || !(now > timefire + FireRate) || gunState != ready || AmmoIn <= 0) return;

  if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) world().send_message(*hud, msg::bullet_count_update, AmmoIn);
  if (FPSController* motor = FPSmotor.get()) motor->Stun(KickPower);
  play(SoundGunFire, 2);
  // This is cleared before the hit is resolved, or a body shot would inherit the head shot before
  // it.
  headshot_bool = false;

  sl::Camera* main = sl::Camera::main(world());
  auto* physics = world().service<sl::Physics>();
  std::optional<sl::RaycastHit> hit;
  if (main && physics) {
    const sl::Ray ray = main->screen_point_to_ray({float(screen_width_mid), float(screen_height_mid)});
    hit = physics->raycast(ray.origin, ray.direction, k_ray_length, k_shot_mask);
  }
  // A shot that strikes nothing adds to bullet_missed only. It leaves the run of consecutive
  // misses alone and so cannot bring on the penalty in resolve.
  if (hit && hit->object) resolve(*hit);
  else bullet_missed += 1;

  boltout = false;
  if (sl::Animation* anim = anim_.get()) {
    // Stopping first makes the shoot clip start from its beginning even if the previous shot's is
    // still running.
    anim->stop();
    if (has_clip(*anim, ShootPose)) anim->play(ShootPose);
  }
  timefire = cooldowntime = now;

  // A semi-automatic rifle skips cooldown and bolting: it ejects at once, refills AmmoIn from the
  // next spare magazine and stays ready, so FireRate alone paces it. The other kind uses up its
  // magazine, for example from 30 to 29, and passes through cooldown.
  if (SemiAuto) {
    eject_shell();
    if (Clip < 1) {
      gunState = reload_requested;
    } else {
      AmmoIn = clip_size_bullets;
      bullet_fired();
      Clip -= 1;
    }
  } else {
    gunState = cooldown;
    AmmoIn -= 1;
  }

  if (crosshair_anim) crosshair_anim->cross_fade("cross-hairAnimation", 0.01f);
  else sl::log::info("crosshari animation is not assigned");
  bullet_fired();
}

void Gun::count_miss(bool voice_always) {
  bullet_missed += 1;
  cons_bullet_miss += 1;
  sl::SceneObject* voice = find_with_tag(tags::interactive_sound);
  if (!voice) return;
  // Cover always brings the voice line. Other misses bring it when they are the first, and after
  // that by chance.
  if (voice_always || bullet_missed == 1 || random().range(0, 2) == 0) world().send_message(*voice, msg::play_dont_waste_bulet);
}

void Gun::resolve(const sl::RaycastHit& hit) {
  GameManager::total_bullets_fired += 1;
  sl::SceneObject* struck = hit.object.get();
  sl::SceneObject& owner = owner_of(*struck);
  float damage = k_body_damage;
  // The hit moves from the head to its owner, so the tag tests below judge the soldier and not the
  // head. A statue's head resets the run of misses too, but then falls through to count_miss,
  // which makes it 1 again.
  if (struck->compare_tag(tags::head)) {
    // Only a live enemy's head is a head shot: a fallen soldier's (or a statue's) scores nothing.
    headshot_bool = is_enemy(owner) && !is_fallen(owner);
    // When a golden bullet is due, the celebration is held back. headshot_bool stays set, so the
    // do_headshot_things message can still bring it later.
    if (headshot_bool && head_shot_obj && !bullet_manager::Instance(world())->should_golden_bullet()) do_headshot_things();
    struck = &owner;
    cons_bullet_miss = 0;
    damage = k_head_damage;
  }
  // A body hit lands on one of the soldier's (or vehicle's) untagged limb or part colliders: it
  // counts for the soldier it belongs to. A part with a tag of its own keeps its own rule.
  sl::SceneObject* target = struck;
  // An untagged forearm of a soldier becomes the soldier here; without this, body hits would end
  // in the last branch as misses.
  if (target->compare_tag(sl::k_untagged) && is_enemy(owner)) target = &owner;

  // The order decides: a due golden bullet is tried before the ordinary enemy hit, which would
  // otherwise claim the same target.
  if (target->compare_tag(gun_names::blocker)) {
    count_miss(true);
  } else if (target->compare_tag(gun_names::terrain)) {
    if (sparks_particles) instantiate(*sparks_particles, hit.point, sl::quat_identity());
    // Ground shots alert only soldiers within k_alarm_radius and leave the flag unset, so the
    // first real hit still alerts the rest.
    if (!flag_alarmed) {
      for (sl::SceneObject* s : find_all_with_tag(tags::enemy_soldier))
        if (sl::distance(s->transform().position(), hit.point) < k_alarm_radius) world().send_message(*s, msg::start_shooting);
    }
    Ambush::HitEvent event = event_of(hit);
    Ambush::deliver_hit(event);
  } else if (is_enemy(*target) && bullet_manager::Instance(world())->should_golden_bullet() && golden_bullet_obj) {
    // No damage is dealt and no alarm raised here; both are left to the bullet. Without a golden
    // bullet template the hit is treated as an ordinary one.
    launch_golden_bullet(*target, hit.point);
  } else if (target->compare_tag(gun_names::heli_wander)) {
    if (Explosion)
      if (sl::SceneObject* blast = instantiate(*Explosion, transform().position(), sl::quat_identity())) destroy(*blast, 1.5f);
    if (sl::SceneObject* heli = find_with_tag(gun_names::heli_wander)) {
      // The helicopter is brought down by its own physics: gravity takes hold of the body while
      // its weapon is switched off.
      if (auto* body = heli->get_component<sl::Rigidbody>()) body->use_gravity = true;
      set_enabled_by_type(heli, "rotate", true);
    }
    if (sl::SceneObject* gun = find_with_tag(gun_names::gun_stop))
      if (auto* weapon = gun->get_component<enemy_weapon_controller>()) weapon->set_enabled(false);
    shake_main_camera();
  } else if (target->compare_tag(tags::explosion_barrel)) {
    shake_main_camera();
    world().send_message(*target, msg::explode_barrel);
  } else if (is_enemy(*target)) {
    // Up to mission 3 one fixed damage replaces both the body and the head value.
    hit_enemy(hit, *target, GameManager::played_level() <= 3 ? k_early_mission_damage : damage);
    if (!flag_alarmed) {
      // The flag goes up before the messages are sent, so whatever they set off already sees the
      // alarm.
      flag_alarmed = true;
      alarm_enemies();
    }
    cons_bullet_miss = 0;
  } else {
    count_miss(false);
    // A fallen soldier costs the player a miss, but the body receives no further hit event.
    if (!is_fallen(owner)) {
      Ambush::HitEvent event = event_of(hit);
      Ambush::deliver_hit(event);
    }
  }

  // After the alarm every second miss in a row hurts the player: a hit sets the count to 0, one
  // crate makes it 1, a second makes it 2, and the damage is sent and the count cleared.
  if (cons_bullet_miss == 2 && flag_alarmed) {
    cons_bullet_miss = 0;
    world().send_message(rig_root(), msg::make_damage, miss_penalty(GameManager::played_level()));
  }
}

void Gun::hit_enemy(const sl::RaycastHit& hit, sl::SceneObject& target, float damage) {
  // The soldier answers the hit itself (blood where it struck, the ragdoll's push); a target
  // that answers no hit event takes the designed message.
  Ambush::HitEvent event = event_of(hit, damage, headshot_bool);
  sl::SceneObject* taker = Ambush::deliver_hit(event);
  // Only one of the two ways is used, so a target that answers the event is not hurt twice.
  if (!taker) world().send_message(target, msg::damage_is, damage);
}

void Gun::launch_golden_bullet(sl::SceneObject& target, const sl::Vec3& point) {
  // The soldiers are told to stop before the bullet exists, so that the target does not walk away
  // from the point it is given.
  for (sl::SceneObject* s : find_all_with_tag(tags::enemy_soldier)) {
    world().send_message(*s, msg::turn_hudd_off);
    world().send_message(*s, msg::golden_shot_stop_navmesh_agent);
  }
  // Without a launch position the bullet starts from the rifle itself.
  const sl::Transform& at = golden_bullet_pos ? golden_bullet_pos->transform() : transform();
  if (sl::SceneObject* bullet = instantiate(*golden_bullet_obj, at.position(), at.rotation())) {
    // The bullet needs both messages: the point to fly to and the object to strike.
    world().send_message(*bullet, msg::set_final_target, point);
    // The soldier itself, not the limb struck: the bullet's killing blow must reach him.
    world().send_message(*bullet, msg::set_final_gb, &target);
  }
  // The shot is counted as accurate at launch, before the bullet arrives.
  GameManager::total_accurate_bullets += 1;
  cons_bullet_miss = 0;
}
