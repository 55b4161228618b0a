#include "app/autoplay/bot.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>
#include <vector>

#include "actors/GameManager.h"
#include "actors/enemy_attacking_1.h"
#include "actors/enemy_damage.h"
#include "actors/names.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "frontend/InGameGUI.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "mission/AMBWaypointArrow.h"
#include "mission/AMBWeapon.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectables.h"
#include "actors/AMBProjectile.h"
#include "actors/Civilian.h"
#include "actors/on_barrel_explode.h"
#include "weapons/Gun.h"
#include "weapons/GunHanddle.h"
#include "weapons/MouseLook.h"
#include "weapons/continous_clicked.h"
#include "weapons/golden_effect_controller.h"

namespace autoplay {
namespace {

using Ambush::AMBGameController;

constexpr const char* k_start_button = "HUDCanvas/StartPanel/ButtonStart";
constexpr float k_max_drag = 40.0f;        // pixels per frame: the bot aims by small moves
constexpr float k_zoom_in_below = 1.5f;    // degrees off target: zoom in for the fine aim
constexpr float k_zoom_out_above = 6.0f;   // degrees off target: zoom out to turn quickly
constexpr double k_end_wait = 3.0;         // scaled seconds after the end: "game_is_ended" comes at 2.5
constexpr double k_give_up = 8.0;          // seconds on one target before trying another
constexpr float k_lead_frames = 1.75f;     // frames between the tap's down and the round's flight
constexpr double k_stall = 60.0;           // scaled seconds without a kill or a new waypoint: the bot gives up
constexpr float k_barrel_reach = 15.0f;    // a barrel kills the soldiers nearer than this
constexpr double k_cover_before = 1.0;     // seconds before a rocket arrives: into cover

uint64_t key_of(const sl::Object* o) {
  sl::Handle h = o->handle();
  return (uint64_t(h.generation) << 32) | h.index;
}

sl::SceneObject* root_of(sl::SceneObject& o) {
  return &o.transform().root().object();
}

// Yaw and pitch (degrees) of a world point seen from the camera, in the frame of the camera's
// parent: the rotation the controller turns the scope to is (-pitch, yaw, 0) in that frame.
sl::Vec2 angles_to(const sl::Transform& camera, const sl::Vec3& point) {
  sl::Quat frame = camera.parent() ? camera.parent()->rotation() : sl::quat_identity();
  sl::Vec3 d = glm::inverse(frame) * (point - camera.position());
  float yaw = std::atan2(d.x, d.z) * sl::k_rad2deg;
  float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * sl::k_rad2deg;
  return {yaw, pitch};
}

sl::SceneObject* head_of(enemy_damage& soldier) {
  if (auto* attack = soldier.object().get_component<enemy_attacking_1>())
    if (attack->head_obj) return attack->head_obj.get();
  // Wave soldiers keep the smoothed head point without the rail attack.
  if (sl::Transform* aim = soldier.transform().find("HeadAim")) return &aim->object();
  for (auto* c : soldier.object().get_components_in_children<sl::Collider>())
    if (c->object().compare_tag(tags::head)) return &c->object();
  return nullptr;
}

bool listed(const Ambush::AMBWaypoint& w, const sl::SceneObject& o) {
  for (auto& e : w.enemies)
    if (e.get() == &o) return true;
  return false;
}

}  // namespace

void Bot::say(sl::World& world, const std::string& what) {
  std::fprintf(out_, "autoplay %.2f %s\n", world.time().time, what.c_str());
  std::fflush(out_);
}

namespace {
// Finger 0 is the pointer, as a player's finger or the mouse would be.
void queue_touch(sl::World& world, sl::InputEvent::Kind kind, sl::Vec2 at) {
  sl::InputEvent e;
  e.kind = kind;
  e.t = world.time().unscaled_time;
  e.id = 0;
  e.position = at;
  world.input().queue(e);
}
}  // namespace

void Bot::finger_down(sl::World& world, sl::Vec2 at) {
  queue_touch(world, sl::InputEvent::Kind::touch_down, at);
  finger_pos_ = at;
  down_pos_ = at;
  moved_since_down_ = false;
  returning_ = false;
}

void Bot::finger_move(sl::World& world, sl::Vec2 by) {
  finger_pos_ += by;
  queue_touch(world, sl::InputEvent::Kind::touch_move, finger_pos_);
  // A small wobble is still a tap: only a finger that wandered past the slop is a drag.
  if (glm::length(finger_pos_ - down_pos_) > slop(world)) moved_since_down_ = true;
}

float Bot::slop(const sl::World& world) {
  // Twice the controller's slop radius (12 px of a 720-pixel-high screen), to be sure.
  return 24.0f * float(std::max(1, std::min(world.screen_width(), world.screen_height()))) / 720.0f;
}

void Bot::finger_up(sl::World& world) {
  queue_touch(world, sl::InputEvent::Kind::touch_up, finger_pos_);
  finger_ = Finger::up;
}

void Bot::key_tap(sl::World& world, const char* key) {
  sl::InputEvent e;
  e.kind = sl::InputEvent::Kind::key_down;
  e.t = world.time().unscaled_time;
  e.key = key;
  world.input().queue(e);
  key_down_ = true;
  key_name_ = key;
}

// A finger that went down for a drag must wander past the tap slop before it lifts, or the lift
// would fire: out and back again, so the view ends where it was.
// One step of a turning drag: the finger goes down at `home`, then moves toward the wanted turn
// (at most k_max_drag pixels a frame; tiny alternating moves once the gap is closed, so the view
// keeps converging). A finger that has wandered `reach` from home is lifted through `lift`.
bool Bot::drag_step(sl::World& world, sl::Vec2 gap, float per_pixel, sl::Vec2 home, sl::Vec2 reach, const std::function<bool()>& lift) {
  if (finger_ == Finger::up) {
    finger_down(world, home);
    finger_ = Finger::dragging;
    return true;
  }
  if (std::abs(finger_pos_.x - home.x) > reach.x || std::abs(finger_pos_.y - home.y) > reach.y) return lift();
  sl::Vec2 px = gap / per_pixel;
  float len = glm::length(px);
  if (len > k_max_drag) px *= k_max_drag / len;
  if (len < 0.05f) {
    px = {jitter_, 0};
    jitter_ = -jitter_;
  }
  finger_move(world, px);
  pending_deg_ += px * per_pixel;
  return true;
}

bool Bot::release_for_rest(sl::World& world) {
  if (finger_ != Finger::dragging) return false;
  if (!moved_since_down_) {
    const sl::Vec2 out{slop(world) * 1.2f, 0};
    finger_move(world, (down_pos_ + out) - finger_pos_);
    returning_ = true;
    return true;
  }
  if (returning_) {
    finger_move(world, down_pos_ - finger_pos_);
    returning_ = false;
    return true;
  }
  finger_up(world);
  return true;
}

void Bot::note_progress(sl::World& world) {
  auto* gc = world.find_component<AMBGameController>();
  if (gc && gc->currentWaypoint && !gc->playerMoving) {
    const std::string& name = gc->currentWaypoint->object().name();
    if (name != waypoint_) {
      waypoint_ = name;
      last_progress_ = world.time().time;
      say(world, "waypoint " + name);
    }
  }
  for (auto* s : world.find_components<enemy_damage>()) {
    if (!s->is_dead) continue;
    if (dead_.insert(key_of(s)).second) {
      ++kills_;
      last_progress_ = world.time().time;
      say(world, "down " + world.path_of(s->object()));
    }
  }
}

void Bot::note_kill_camera(sl::World& world) {
  const bool on = golden_effect_controller::is_golden_bullet;
  if (on != kill_camera_on_) {
    kill_camera_on_ = on;
    say(world, fmt::format("killcam {} scale {:.2f}", on ? "begin" : "end", world.time().time_scale));
  }
}

void Bot::before_frame(sl::World& world) {
  if (finished_) return;
  // A key pressed last frame is released now; each press is one toggle.
  if (key_down_) {
    sl::InputEvent e;
    e.kind = sl::InputEvent::Kind::key_up;
    e.t = world.time().unscaled_time;
    e.key = key_name_;
    world.input().queue(e);
    key_down_ = false;
  }
  if (world.time().frame_count == 0) return;  // nothing is loaded before the first frame
  note_progress(world);
  note_kill_camera(world);

  if (GameManager::game_over) {
    if (end_seen_ < 0) {
      end_seen_ = world.time().time;
      if (finger_ == Finger::dragging) release_for_rest(world);
    }
    if (world.time().time - end_seen_ >= k_end_wait || world.time().time_scale <= 0) {
      auto* gm = world.find_component<GameManager>();
      won_ = gm && gm->is_game_status;
      say(world, fmt::format("result {} kills {} headshots {} fired {} accurate {}", won_ ? "won" : "lost", kills_,
                             headshots_, fired_, accurate_));
      finished_ = true;
    }
    return;
  }

  auto* gui = world.find_component<InGameGUI>();
  if (gui && gui->Mode == -1) {
    // Before the start tap the start button is the only thing to press; press it again if the
    // first press was lost (the panel may not have been laid out yet).
    double now = world.time().unscaled_time;
    if (!started_click_ || now - start_click_time_ > 1.0) {
      if (auto* button = world.find_path(k_start_button); button && button->active_in_hierarchy()) {
        sl::InputEvent e;
        e.kind = sl::InputEvent::Kind::click;
        e.t = now;
        e.key = k_start_button;
        world.input().queue(e);
        started_click_ = true;
        start_click_time_ = now;
      }
    }
    return;
  }
  if (world.time().time - last_progress_ > k_stall) {
    // Stuck (nothing to hit, or nothing it aims at can be hit): end the run rather than wait forever.
    release_for_rest(world);
    say(world, fmt::format("result stuck kills {} headshots {} fired {} accurate {}", kills_, headshots_, fired_, accurate_));
    finished_ = true;
    return;
  }
  play(world);
}

bool Bot::play(sl::World& world) {
  auto* gc = world.find_component<AMBGameController>();
  auto* physics = world.service<sl::Physics>();
  if (!gc) return play_rifle(world);
  if (!physics || !gc->scopeCamera || !gc->playerObject) return false;
  if (fire_cooldown_ > 0) --fire_cooldown_;
  if (zoom_cooldown_ > 0) --zoom_cooldown_;
  const double now = world.time().time;
  const float dt = std::max(world.time().delta_time, 1e-4f);

  // Speeds of every live soldier, for leading a runner.
  std::vector<enemy_damage*> soldiers;
  for (auto* s : world.find_components<enemy_damage>()) {
    if (s->is_dead) continue;
    sl::SceneObject* head = head_of(*s);
    if (!head) continue;
    Track& tr = tracks_[key_of(s)];
    sl::Vec3 p = head->transform().position();
    if (tr.seen) tr.velocity = (p - tr.last) / dt;
    tr.last = p;
    tr.seen = true;
    soldiers.push_back(s);
  }

  if (finger_ == Finger::tapping) {  // the tap's lift: the round leaves this frame
    finger_up(world);
    fire_cooldown_ = 3;
    return true;
  }
  if (gc->startDelay > 0 || gc->playerMoving || gc->isGameOver || !gc->currentWaypoint) {
    release_for_rest(world);
    return false;
  }
  Ambush::AMBWaypoint& here = *gc->currentWaypoint;
  if (take_cover(world, *gc)) return true;  // in cover, or on the way in or out: no aiming

  // Choose the target: a barrel beside two or more soldiers, a runner, then the marked soldier,
  // then the nearest.
  if (sl::SceneObject* barrel = barrel_to_shoot(world, here, soldiers)) return shoot_at(world, *gc, *barrel);
  sl::Vec3 me = gc->playerObject->object().transform().position();
  enemy_damage* target = nullptr;
  auto usable = [&](enemy_damage* s) {
    auto it = skip_until_.find(key_of(s));
    return listed(here, s->object()) && (it == skip_until_.end() || it->second <= now);
  };
  for (auto* s : soldiers)
    if (auto* a = s->object().get_component<enemy_attacking_1>(); a && a->can_run && a->iam_escaping && usable(s)) {
      target = s;
      break;
    }
  if (!target && gc->objToFocus)
    for (auto* s : soldiers)
      if (root_of(*gc->objToFocus) == &s->object() && usable(s)) target = s;
  if (!target) {
    float best = 1e30f;
    for (auto* s : soldiers) {
      float d = glm::length(s->object().transform().position() - me);
      if (usable(s) && d < best) {
        best = d;
        target = s;
      }
    }
  }

  if (!target) {
    // A fork: hold "Fire1" over an arrow until the controller takes it.
    auto arrows = world.find_components<Ambush::AMBWaypointArrow>();
    sl::Camera* main = sl::Camera::main(world);
    if (!arrows.empty() && main && here.enemies.empty()) {
      if (finger_ == Finger::dragging) return release_for_rest(world);
      sl::Transform& a = arrows.front()->object().transform();
      sl::Vec3 spot = a.position() + a.rotation() * sl::Vec3(0, 0.7f, 5.0f);
      sl::Vec3 sp = main->world_to_screen_point(spot);
      if (sp.z > 0 && finger_ == Finger::up) {
        finger_down(world, {sp.x, sp.y});
        finger_ = Finger::dragging;  // held, never lifted without a move
      }
      return true;
    }
    release_for_rest(world);
    return false;
  }
  if (key_of(target) != target_) {
    target_ = key_of(target);
    target_since_ = now;
    ambush_set_ = false;
  } else if (now - target_since_ > k_give_up) {
    skip_until_[target_] = now + 3.0;
    target_ = 0;
    return release_for_rest(world);
  }

  // Where to aim: the head, or for a runner a point ahead on its run where it is waited for.
  sl::SceneObject* head = head_of(*target);
  const Track& tr = tracks_[key_of(target)];
  sl::Vec3 head_pos = head->transform().position();
  bool running = glm::length(tr.velocity) > 0.5f;
  sl::Vec3 aim = head_pos;
  // A runner is always aimed at the head; a standing soldier may get an off-head shot.
  if (!shot_drawn_) {
    shot_ = next_shot();
    shot_drawn_ = true;
  }
  const Shot kind = running ? Shot::head : shot_;
  if (kind == Shot::body) aim = head_pos - sl::Vec3(0, 0.55f, 0);
  if (kind == Shot::miss) aim = head_pos + sl::Vec3(0, 3.0f, 0);
  if (running) {
    sl::Vec3 v = tr.velocity;
    if (!ambush_set_ || glm::dot(head_pos - ambush_, v) > 0.3f) {
      ambush_ = head_pos + v * 0.8f;
      ambush_set_ = true;
    }
    aim = ambush_;
  }

  sl::Camera& scope = *gc->scopeCamera;
  sl::Transform& cam = scope.object().transform();
  sl::Vec2 want = angles_to(cam, aim);
  float off = sl::angle(cam.forward(), aim - cam.position());

  // Zoom in for the fine aim, out for long turns.
  if (zoom_cooldown_ == 0 && !gc->changeFov) {
    if ((!gc->isZooming && off < k_zoom_in_below) || (gc->isZooming && off > k_zoom_out_above)) {
      key_tap(world, "Z");
      zoom_cooldown_ = 20;
    }
  }

  float per_pixel = scope.field_of_view / 300.0f * AMBGameController::sensitivity;
  if (per_pixel <= 0) return false;  // sensitivity 0: drags cannot aim
  // Drag motion is read by the physics steps: at a high frame rate several frames pass between
  // two steps, and the moves queued in them have not turned the aim yet. Count them as done, or
  // every frame would ask again for the whole gap and the aim would overshoot and swing.
  if (world.time().fixed_time != pending_since_) {
    pending_since_ = world.time().fixed_time;
    pending_deg_ = {0, 0};
  }
  sl::Vec2 gap{want.x - gc->rotationXtemp - pending_deg_.x, want.y - gc->rotationYtemp - pending_deg_.y};
  float dist = glm::length(aim - cam.position());
  float tolerance = std::atan2(running ? 0.03f : 0.06f, dist) * sl::k_rad2deg;
  bool settled = std::abs(gc->rotationX - gc->rotationXtemp) < tolerance * 0.3f &&
                 std::abs(gc->rotationY - gc->rotationYtemp) < tolerance * 0.3f;

  if (off > tolerance || !settled) {
    // Turn: drag toward the wanted rotation, then tiny moves until the scope has caught up.
    return drag_step(world, gap, per_pixel, {world.screen_width() * 0.5f, world.screen_height() * 0.4f}, {300, 200},
                     [&] { return release_for_rest(world); });
  }

  // On target. The weapon must be ready, and for a runner its head must be about to cross the ray.
  Ambush::AMBWeapon* weapon = gc->playerObject->current();
  if (!weapon || weapon->ammoCount <= 0 || weapon->fireRateCount < weapon->fireRate || fire_cooldown_ > 0) return false;
  if (auto* gui = world.find_component<InGameGUI>(); !gui || !gui->can_fire || gui->Mode != 0) return false;
  if (finger_ == Finger::dragging) return release_for_rest(world);

  sl::Ray ray = scope.screen_point_to_ray({std::floor(scope.pixel_width() / 2), std::floor(scope.pixel_height() / 2)});
  if (running) {
    sl::Vec3 soon = head_pos + tr.velocity * (k_lead_frames * dt);
    sl::Vec3 rel = soon - ray.origin;
    sl::Vec3 closest = ray.origin + ray.direction * glm::dot(rel, ray.direction);
    if (glm::length(soon - closest) > 0.08f) return false;
  }
  auto hit = physics->raycast(ray.origin, ray.direction, weapon->hitRange, sl::Physics::k_default_mask);
  if (sl::SceneObject* civilian = civilian_struck(hit)) {  // someone walked into the line of fire: wait
    if (held_for_.insert(key_of(civilian)).second) say(world, "hold " + world.path_of(*civilian));
    return false;
  }
  const bool on_target = hit && hit->object && root_of(*hit->object) == &target->object();
  const bool on_head = on_target && hit->object->compare_tag(tags::head);
  if (kind == Shot::head && !running && !on_head) return false;
  if (kind == Shot::body && (!on_target || on_head)) return false;
  if (kind == Shot::miss && on_target) return false;

  // Fire: a down now, the lift next frame, no move between.
  finger_down(world, {world.screen_width() * 0.5f, world.screen_height() * 0.4f});
  finger_ = Finger::tapping;
  shot_drawn_ = false;
  const std::string path = world.path_of(target->object());
  switch (kind) {
    case Shot::head:
      ++fired_;
      ++accurate_;
      ++headshots_;
      say(world, "headshot " + path);
      break;
    case Shot::body:
      ++fired_;
      ++accurate_;
      say(world, "bodyshot " + path);
      break;
    case Shot::miss:
      // Judged as the mission will judge it: a round that met nothing is not counted as fired.
      if (hit && hit->object) {
        ++fired_;
        if (root_of(*hit->object)->get_component<enemy_damage>()) ++accurate_;
      }
      say(world, "miss " + path);
      break;
  }
  return true;
}

sl::SceneObject* Bot::civilian_struck(const std::optional<sl::RaycastHit>& hit) {
  if (!hit || !hit->object) return nullptr;
  for (sl::Transform* t = &hit->object->transform(); t; t = t->parent())
    if (t->object().get_component<Civilian>()) return &t->object();
  return nullptr;
}

sl::SceneObject* Bot::barrel_to_shoot(sl::World& world, const Ambush::AMBWaypoint& here, const std::vector<enemy_damage*>& soldiers) {
  auto it = skip_until_.find(0);
  if (it != skip_until_.end() && it->second > world.time().time) return nullptr;
  for (auto* b : world.find_components<on_barrel_explode>()) {
    const sl::Vec3 at = b->transform().position();
    int near = 0;
    for (auto* s : soldiers)
      // A little inside the blast's reach: a soldier may still be walking to its spot.
      if (listed(here, s->object()) && glm::length(s->transform().position() - at) < k_barrel_reach - 1.0f) ++near;
    if (near >= 2) return &b->object();
  }
  return nullptr;
}

bool Bot::shoot_at(sl::World& world, AMBGameController& gc, sl::SceneObject& barrel) {
  auto* physics = world.service<sl::Physics>();
  sl::Camera& scope = *gc.scopeCamera;
  sl::Transform& cam = scope.object().transform();
  sl::Vec3 aim = barrel.transform().position();
  if (auto* box = barrel.get_component<sl::BoxCollider>()) aim = barrel.transform().transform_point(box->center);
  const uint64_t key = key_of(&barrel);
  if (key != target_) {
    target_ = key;
    target_since_ = world.time().time;
  } else if (world.time().time - target_since_ > k_give_up) {
    skip_until_[0] = world.time().time + 10.0;  // barrels left alone a while
    target_ = 0;
    return release_for_rest(world);
  }
  const sl::Vec2 want = angles_to(cam, aim);
  const float off = sl::angle(cam.forward(), aim - cam.position());
  if (zoom_cooldown_ == 0 && !gc.changeFov) {
    if ((!gc.isZooming && off < k_zoom_in_below) || (gc.isZooming && off > k_zoom_out_above)) {
      key_tap(world, "Z");
      zoom_cooldown_ = 20;
    }
  }
  const float per_pixel = scope.field_of_view / 300.0f * AMBGameController::sensitivity;
  if (per_pixel <= 0 || !physics) return false;
  if (world.time().fixed_time != pending_since_) {
    pending_since_ = world.time().fixed_time;
    pending_deg_ = {0, 0};
  }
  const sl::Vec2 gap{want.x - gc.rotationXtemp - pending_deg_.x, want.y - gc.rotationYtemp - pending_deg_.y};
  const float tolerance = std::atan2(0.12f, glm::length(aim - cam.position())) * sl::k_rad2deg;
  const bool settled = std::abs(gc.rotationX - gc.rotationXtemp) < tolerance * 0.3f && std::abs(gc.rotationY - gc.rotationYtemp) < tolerance * 0.3f;
  if (off > tolerance || !settled)
    return drag_step(world, gap, per_pixel, {world.screen_width() * 0.5f, world.screen_height() * 0.4f}, {300, 200},
                     [&] { return release_for_rest(world); });
  Ambush::AMBWeapon* weapon = gc.playerObject->current();
  if (!weapon || weapon->ammoCount <= 0 || weapon->fireRateCount < weapon->fireRate || fire_cooldown_ > 0) return false;
  if (auto* gui = world.find_component<InGameGUI>(); !gui || !gui->can_fire || gui->Mode != 0) return false;
  if (finger_ == Finger::dragging) return release_for_rest(world);
  const sl::Ray ray = scope.screen_point_to_ray({std::floor(scope.pixel_width() / 2), std::floor(scope.pixel_height() / 2)});
  auto hit = physics->raycast(ray.origin, ray.direction, weapon->hitRange, sl::Physics::k_default_mask);
  if (!hit || !hit->object || civilian_struck(hit)) return false;
  bool on_barrel = false;
  for (sl::Transform* t = &hit->object->transform(); t && !on_barrel; t = t->parent()) on_barrel = &t->object() == &barrel;
  if (!on_barrel) return false;
  finger_down(world, {world.screen_width() * 0.5f, world.screen_height() * 0.4f});
  finger_ = Finger::tapping;
  ++fired_;  // a round into a barrel met a collider, and no soldier
  say(world, "barrel " + world.path_of(barrel));
  return true;
}

bool Bot::take_cover(sl::World& world, AMBGameController& gc) {
  Ambush::AMBPlayer& me = *gc.playerObject;
  const double now = world.time().time;
  const float dt = std::max(world.time().delta_time, 1e-4f);
  const sl::Vec3 head = (me.playerHead ? me.playerHead->transform() : me.transform()).position();
  // How soon a rocket aimed at the player gets there, from its own motion since last frame.
  double eta = 1e9;
  std::map<uint64_t, Track> seen;
  for (auto* p : world.find_components<Ambush::AMBProjectile>()) {
    const sl::Vec3 at = p->transform().position();
    Track tr = rockets_[key_of(p)];
    if (tr.seen) tr.velocity = (at - tr.last) / dt;
    tr.last = at;
    tr.seen = true;
    ++tr.frames;
    seen[key_of(p)] = tr;
    const float speed = glm::length(tr.velocity);
    const sl::Vec3 to = head - at;
    if (tr.frames < 3 || speed < 0.1f || glm::dot(to, tr.velocity) <= 0) continue;  // its speed is known from its third frame
    const float along = glm::dot(to, tr.velocity) / speed;
    if (glm::length(to - tr.velocity / speed * along) < 4.0f) eta = std::min(eta, double(along / speed));
  }
  rockets_ = std::move(seen);
  // A cleared waypoint is left at once: hiding there would only fight the move.
  if (!gc.currentWaypoint || gc.currentWaypoint->enemies.empty()) return false;
  sl::Transform* button = gc.gameCanvas ? gc.gameCanvas->transform().find("ButtonHide") : nullptr;
  const bool in_cover = bool(me.hidingObject);
  const bool cover_here = button && button->object().active_in_hierarchy();
  const bool want = cover_here && eta < k_cover_before;
  const bool stay = in_cover && eta < k_cover_before + 0.4;
  auto click = [&] {
    sl::InputEvent e;
    e.kind = sl::InputEvent::Kind::click;
    e.t = world.time().unscaled_time;
    e.key = world.path_of(button->object());
    world.input().queue(e);
    cover_click_ = now;
  };
  if (now - cover_click_ < 0.6) return in_cover || cover_wanted_;  // the last press is still moving the player
  if (want && !in_cover) {
    if (finger_ == Finger::dragging) return release_for_rest(world);
    click();
    cover_wanted_ = true;
    say(world, "cover in");
    return true;
  }
  if (in_cover && !stay && cover_here) {
    click();
    cover_wanted_ = false;
    say(world, "cover out");
    return true;
  }
  cover_wanted_ = in_cover;
  return in_cover;
}

void Bot::press_at(sl::World& world, sl::Vec2 at) {
  queue_touch(world, sl::InputEvent::Kind::touch_down, at);
  finger_pos_ = at;
  down_pos_ = at;
  moved_since_down_ = false;
  finger_ = Finger::holding;
}

namespace {

template <class T>
T* raw(T* p) {
  return p;
}
template <class T>
T* raw(const sl::Ref<T>& r) {
  return r.get();
}

// Yaw and pitch (degrees) of a world point seen from `eye`, in the frame of the look's parent:
// the look turns its object to the Euler rotation (-pitch, yaw, 0) in that frame.
sl::Vec2 look_angles(const sl::Transform& look, const sl::Vec3& eye, const sl::Vec3& point) {
  sl::Quat frame = look.parent() ? look.parent()->rotation() : sl::quat_identity();
  sl::Vec3 d = glm::inverse(frame) * (point - eye);
  return {std::atan2(d.x, d.z) * sl::k_rad2deg, std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * sl::k_rad2deg};
}

// The centre of a UI control on the screen, in pixels.
std::optional<sl::Vec2> screen_centre(sl::SceneObject& control) {
  auto* rect = control.get_component<sl::RectTransform>();
  if (!rect || !control.active_in_hierarchy()) return std::nullopt;
  return rect->screen_rect().center();
}

// The rig's button whose click calls `method` (the zoom button calls "zoom_pressed").
sl::Button* button_calling(sl::World& world, std::string_view method) {
  for (auto* b : world.find_components<sl::Button>())
    for (auto& call : b->on_click.calls)
      if (call.method == method && b->object().active_in_hierarchy()) return b;
  return nullptr;
}

}  // namespace

bool Bot::play_rifle(sl::World& world) {
  // A lift never fires the rifle, and the rail's out-and-back move would turn the view: lift.
  auto rest = [&] {
    if (finger_ == Finger::dragging) finger_up(world);
    return true;
  };
  auto* look = world.find_component<MouseLook>();
  auto* holder = world.find_component<GunHanddle>();
  auto* physics = world.service<sl::Physics>();
  sl::Camera* eye_cam = sl::Camera::main(world);
  Gun* gun = holder ? raw(holder->CurrentGun) : nullptr;
  if (!look || !gun || !physics || !eye_cam) return false;
  if (fire_cooldown_ > 0) --fire_cooldown_;
  if (zoom_cooldown_ > 0) --zoom_cooldown_;
  const double now = world.time().time;

  if (finger_ == Finger::holding) {  // on the fire button: held a few frames, then lifted
    if (--hold_frames_ <= 0) {
      finger_up(world);
      fire_cooldown_ = 6;
    }
    return true;
  }
  // The kill camera flies the last round: hands off until it has brought the view back.
  if (golden_effect_controller::is_golden_bullet) return rest();
  auto* gui = world.find_component<InGameGUI>();
  if (!gui || gui->Mode != 0 || !look->is_flag_ignore_limit) return rest();

  // The zoom slider, once: dragged a third of the way, a closer scope than the plain one.
  if (!slider_set_ && gun->zoom_slider) {
    sl::Slider& slider = *raw(gun->zoom_slider);
    auto* area = slider.handle_rect ? slider.handle_rect->transform().parent() : nullptr;
    auto* area_rect = area ? area->object().get_component<sl::RectTransform>() : slider.object().get_component<sl::RectTransform>();
    auto handle = slider.handle_rect ? screen_centre(slider.handle_rect->object()) : std::nullopt;
    if (finger_ == Finger::dragging) return rest();
    if (handle && area_rect && finger_ == Finger::up) {
      const sl::Rect r = area_rect->screen_rect();
      const float t = 0.35f;
      const bool upright = slider.direction == sl::SliderDirection::bottom_to_top || slider.direction == sl::SliderDirection::top_to_bottom;
      sl::Vec2 to = upright ? sl::Vec2{handle->x, r.y + r.height * t} : sl::Vec2{r.x + r.width * t, handle->y};
      press_at(world, *handle);
      finger_move(world, (to - *handle) * 0.5f);
      finger_move(world, (to - *handle) * 0.5f);
      hold_frames_ = 2;
    }
    slider_set_ = true;
    return true;
  }

  // Every live soldier's head speed: a walker is shot only where its head will be.
  const float dt = std::max(world.time().delta_time, 1e-4f);
  std::vector<enemy_damage*> soldiers;
  for (auto* s : world.find_components<enemy_damage>()) {
    if (s->is_dead || !head_of(*s)) continue;
    Track& tr = tracks_[key_of(s)];
    sl::SceneObject* shape = head_of(*s);
    for (auto* c : s->object().get_components_in_children<sl::Collider>())
      if (c->object().compare_tag(tags::head)) shape = &c->object();
    const sl::Vec3 p = shape->transform().position();
    if (tr.seen) tr.velocity = (p - tr.last) / dt;
    tr.last = p;
    tr.seen = true;
    soldiers.push_back(s);
  }
  sl::Transform& cam = eye_cam->object().transform();
  const sl::Vec3 eye = cam.position();
  const float view_drift = sl::angle(last_view_, cam.forward());
  // Where the view will point next frame, when the round leaves: the kick of the last shot and
  // the scope's sway still turn it a little each frame.
  const sl::Vec3 next_view = glm::normalize(cam.forward() + (cam.forward() - last_view_));
  last_view_ = cam.forward();

  // The target: a soldier whose head the view can reach, nearest to where the rifle points.
  auto head_visible = [&](enemy_damage* s) {
    sl::Vec3 h = head_of(*s)->transform().position();
    auto hit = physics->raycast(eye, h - eye, 1500, sl::Physics::k_default_mask & ~(1u << 8));
    return hit && hit->object && root_of(*hit->object) == &s->object();
  };
  // The one being aimed at stays the target while it ducks behind cover for a moment (a soldier
  // at a blocker is up about half the time); turning away each time it ducks wins nothing.
  enemy_damage* target = nullptr;
  for (auto* s : soldiers)
    if (key_of(s) == target_) {
      if (head_visible(s)) target_hidden_since_ = -1;
      else if (target_hidden_since_ < 0) target_hidden_since_ = now;
      if (target_hidden_since_ < 0 || now - target_hidden_since_ < 2.5) target = s;
    }
  float best = 1e30f;
  for (auto* s : target ? std::vector<enemy_damage*>{} : soldiers) {
    auto it = skip_until_.find(key_of(s));
    if (it != skip_until_.end() && it->second > now) continue;
    // Rather one that stands and shows its head than one that runs or hides.
    const bool runs = glm::length(tracks_[key_of(s)].velocity) > 0.5f;
    float off = sl::angle(cam.forward(), head_of(*s)->transform().position() - eye) + (head_visible(s) ? 0.0f : 90.0f) + (runs ? 30.0f : 0.0f);
    if (key_of(s) == target_) off -= 5;  // keep on the one being aimed at
    if (off < best) {
      best = off;
      target = s;
    }
  }
  if (!target) return rest();
  if (key_of(target) != target_) {
    target_ = key_of(target);
    target_since_ = now;
    target_hidden_since_ = -1;
  } else if (now - target_since_ > k_give_up) {
    skip_until_[target_] = now + 3.0;
    target_ = 0;
    return rest();
  }

  const sl::Vec3 aim = head_of(*target)->transform().position();
  sl::Vec2 want = look_angles(look->transform(), eye, aim);
  float off = sl::angle(cam.forward(), aim - eye);

  // Zoom in for the fine aim, out for long turns: the zoom button, as a player presses it.
  if (zoom_cooldown_ == 0 && finger_ == Finger::up) {
    if ((!Gun::Zooming && off < 3.0f) || (Gun::Zooming && off > 10.0f)) {
      if (sl::Button* zoom = button_calling(world, "zoom_pressed")) {
        sl::InputEvent e;
        e.kind = sl::InputEvent::Kind::click;
        e.t = world.time().unscaled_time;
        e.key = world.path_of(zoom->object());
        world.input().queue(e);
        zoom_cooldown_ = 30;
        return true;
      }
    }
  }

  const float per_pixel = eye_cam->field_of_view / 600.0f * MouseLook::sensitivity;
  if (per_pixel <= 0) return false;
  // The look reads each frame's drag in that frame: nothing is pending from earlier frames.
  pending_deg_ = {0, 0};
  sl::Vec2 gap{want.x - look->rotationXtemp - pending_deg_.x, want.y - look->rotationYtemp - pending_deg_.y};
  const float dist = glm::length(aim - eye);
  const float tolerance = std::atan2(0.05f, dist) * sl::k_rad2deg;
  const bool settled = std::abs(look->rotationX - look->rotationXtemp) < tolerance * 0.3f &&
                       std::abs(look->rotationY - look->rotationYtemp) < tolerance * 0.3f && view_drift < tolerance * 0.3f;

  if (off > tolerance || !settled) {
    return drag_step(world, gap, per_pixel, {world.screen_width() * 0.45f, world.screen_height() * 0.55f}, {250, 150}, rest);
  }

  // On target: the rifle ready, the head on the centre ray (a round into cover is a wasted shot).
  const bool ready = gun->gunState == 0 && gun->AmmoIn > 0 && float(now) > gun->timefire + gun->FireRate;
  if (!ready || fire_cooldown_ > 0 || !gui->can_fire) return false;
  if (finger_ == Finger::dragging) return rest();
  sl::Ray ray = eye_cam->screen_point_to_ray({std::floor(eye_cam->pixel_width() / 2), std::floor(eye_cam->pixel_height() / 2)});
  auto hit = physics->raycast(ray.origin, ray.direction * 1000.0f, 1500, sl::Physics::k_default_mask & ~(1u << 8));
  if (!hit || !hit->object || !hit->object->compare_tag(tags::head) || root_of(*hit->object) != &target->object()) return false;
  // The round leaves next frame: the head must still be on the ray then, wherever the head and
  // the view will have moved.
  const sl::Vec3 soon = aim + tracks_[key_of(target)].velocity * (k_lead_frames * dt);
  if (sl::angle(next_view, soon - eye) > std::atan2(0.07f, dist) * sl::k_rad2deg) return false;
  if (zoom_cooldown_ > 20) return false;  // a zoom just asked for changes the view
  auto* fire = world.find_component<continous_clicked>();
  auto at = fire ? screen_centre(fire->object()) : std::nullopt;
  if (!at) return false;
  press_at(world, *at);
  hold_frames_ = 2;
  ++fired_;
  ++accurate_;
  ++headshots_;
  say(world, "headshot " + world.path_of(target->object()));
  return true;
}

Bot::Shot Bot::next_shot() {
  if (miss_ <= 0) return Shot::head;
  if (std::uniform_real_distribution<double>(0, 1)(dice_) >= miss_) return Shot::head;
  off_is_body_ = !off_is_body_;
  return off_is_body_ ? Shot::miss : Shot::body;
}

}  // namespace autoplay
