// Aim and zoom of the mission controller: drag aiming of the scope, the scope marker and its
// learned limits, the aim position of each player, free look, the zoom toggle and tap to fire.
#include "mission/ScopeAim.h"

#include <algorithm>
#include <cmath>

#include "actors/enemy_damage.h"
#include "actors/names.h"
#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"
#include "frontend/tutorials.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "weapons/auto_shoot.h"

namespace Ambush {

namespace {
// The player rig's own colliders; the scope's marker ray looks past them.
constexpr int k_player_rig_layer = *sl::layer_named("player_rig");
// The scope never pitches past this: with the wide view riding on the scope the learned edge
// limits never trigger, and beyond vertical the world would turn upside down.
constexpr float k_max_pitch = 80;
// How far a finger may wander and still tap, in pixels of a 720-pixel-high screen (a real finger
// always wobbles a little).
constexpr float k_tap_slop = 12;
}  // namespace

float ScopeAim::tap_slop_pixels() const {
  const float short_side = float(std::min(c_.world().screen_width(), c_.world().screen_height()));
  return k_tap_slop * std::max(short_side, 1.0f) / 720.0f;
}

std::optional<sl::RaycastHit> ScopeAim::centre_ray(float max_distance, uint32_t mask) const {
  sl::Camera* cam = c_.scopeCamera.get();
  auto* physics = c_.world().service<sl::Physics>();
  if (!cam || !physics) return std::nullopt;
  // Integer halves of the image, as the shot takes them.
  const sl::Vec2 centre{float(int(cam->pixel_width()) / 2) + cam->pixel_x(), float(int(cam->pixel_height()) / 2) + cam->pixel_y()};
  const sl::Ray ray = cam->screen_point_to_ray(centre);
  return physics->raycast(ray.origin, ray.direction, max_distance, mask);
}

void ScopeAim::drag() {
  if (!auto_shoot::is_auto_shot) {
    bool dragged = false;
    for (const sl::Touch& touch : c_.input().touches()) {
      if (touch.phase != sl::TouchPhase::moved || c_.axes != RotationAxes::MouseXAndY) continue;
      const float fov = c_.scopeCamera ? c_.scopeCamera->field_of_view : c_.unzoomFov;
      c_.sensitivityX = c_.sensitivityY = fov / 300;
      c_.rotationXtemp += touch.delta_position.x * c_.sensitivityX * c_.sensitivity;
      c_.rotationYtemp += touch.delta_position.y * c_.sensitivityY * c_.sensitivity;
      dragged = true;
    }
    if (c_.rotationXtemp < c_.xMinLimit && !c_.firstXMin) c_.rotationXtemp = c_.xMinLimit;
    else if (c_.rotationXtemp > c_.xMaxLimit && !c_.firstXMax) c_.rotationXtemp = c_.xMaxLimit;
    if (c_.rotationYtemp < c_.yMinLimit && !c_.firstYMin) c_.rotationYtemp = c_.yMinLimit;
    else if (c_.rotationYtemp > c_.yMaxLimit && !c_.firstYMax) c_.rotationYtemp = c_.yMaxLimit;
    c_.rotationYtemp = std::clamp(c_.rotationYtemp, -k_max_pitch, k_max_pitch);
    // The view eases toward where the drag put it on every step, finger moving or not, so it
    // settles there at any frame rate (the step is fixed) instead of waiting for the next nudge.
    const float scale = c_.time().time_scale;
    c_.rotationX += scale * (c_.rotationXtemp - c_.rotationX) / 3;
    c_.rotationY += scale * (c_.rotationYtemp - c_.rotationY) / 3;
    if (std::abs(c_.rotationXtemp - c_.rotationX) < 1e-4f) c_.rotationX = c_.rotationXtemp;
    if (std::abs(c_.rotationYtemp - c_.rotationY) < 1e-4f) c_.rotationY = c_.rotationYtemp;
    if (!c_.once_once && c_.scopeCamera && (dragged || aim_applied_ != sl::Vec2(c_.rotationX, c_.rotationY))) {
      sl::Transform& cam = c_.scopeCamera->transform();
      const sl::Quat goal = sl::quat_from_euler({-c_.rotationY, c_.rotationX, 0});
      cam.set_local_rotation(sl::quat_slerp(c_.transform().local_rotation(), goal, 50 * c_.time().fixed_delta_time));
      aim_applied_ = {c_.rotationX, c_.rotationY};
    }
  }

  const auto hit = centre_ray(1500, sl::Physics::k_all_layers & ~(1u << k_player_rig_layer));
  if (!hit || !hit->object) return;  // the sky: no limit is learned and the marker stays

  sl::SceneObject& root = hit->object->transform().root().object();
  if (tutorials::is_tut_running && !c_.once && root.compare_tag(tags::enemy_soldier) && c_.currentWaypoint &&
      !c_.currentWaypoint->enemies.empty() && c_.currentWaypoint->enemies.front().get() == &root) {
    c_.once = true;
    c_.once_once = true;
    // Later: the tutorial moves on to its zoom step (`InGameGUI.enable_zoom_tut`).
  }

  if (sl::Camera* main = c_.main_camera(); main && main->enabled()) c_.positionOnScreen = main->world_to_screen_point(hit->point);
  c_.tempX = c_.positionOnScreen.x;
  c_.tempY = c_.positionOnScreen.y;
  const float width = float(c_.world().screen_width());
  const float height = float(c_.world().screen_height());

  if (c_.tempX > width - 5 && (c_.rotationXtemp > c_.xMaxLimit || c_.firstXMax)) {
    c_.xMaxLimit = c_.rotationXtemp;
    c_.firstXMax = false;
  } else if (c_.tempX < 5 && (c_.rotationXtemp < c_.xMinLimit || c_.firstXMin)) {
    c_.xMinLimit = c_.rotationXtemp;
    c_.firstXMin = false;
  }
  if (c_.tempY > height - 5 && (c_.rotationYtemp > c_.yMaxLimit || c_.firstYMax)) {
    c_.yMaxLimit = c_.rotationYtemp;
    c_.firstYMax = false;
  } else if (c_.tempY < 5 && (c_.rotationYtemp < c_.yMinLimit || c_.firstYMin)) {
    c_.yMinLimit = c_.rotationYtemp;
    c_.firstYMin = false;
  }

  c_.positionOnScreen.x = std::clamp(c_.positionOnScreen.x, 0.0f, width);
  c_.positionOnScreen.y = std::clamp(c_.positionOnScreen.y, 0.0f, height);

  if (c_.scopeParent) {
    if (auto* rect = c_.scopeParent->get_component<sl::RectTransform>()) {
      const sl::Vec2 now = rect->screen_rect().center();
      const sl::Vec2 goal{c_.positionOnScreen.x, c_.positionOnScreen.y};
      const float t = std::clamp(50 * c_.time().fixed_delta_time, 0.0f, 1.0f);
      rect->set_position_from_screen(now + (goal - now) * t);
    }
  }
}

void ScopeAim::aim_position(AMBPlayer* player) {
  if (!player || !player->crosshair) return;
  const bool first = player == c_.playerObject.get();
  const float width = float(c_.world().screen_width());
  const float height = float(c_.world().screen_height());
  sl::Input& in = c_.input();

  if (first || c_.isMobile) {
    const bool pointer_moved = in.get_axis_raw("Mouse X") != 0 || in.get_axis_raw("Mouse Y") != 0 ||
                               in.get_mouse_button_down(0) || in.touch_count() > 0;
    if (pointer_moved) player->usingMouse = true;
    if (pointer_moved || player->usingMouse) {
      const sl::Vec2 pointer = in.mouse_position();
      player->aimPosition = sl::Vec3(pointer.x, pointer.y, 0) + player->currentRecoil;
    }
  }

  // The second player's axes are only read when a second player exists.
  const float h = in.get_axis_raw(first ? "Horizontal" : "HorizontalPlayer2");
  const float v = in.get_axis_raw(first ? "Vertical" : "VerticalPlayer2");
  if (h != 0 || v != 0) {
    player->usingMouse = false;
    player->aimPosition += sl::Vec3(h, v, player->aimPosition.z) * player->crosshairSpeed * c_.time().delta_time;
  }

  player->aimPosition.x = std::clamp(player->aimPosition.x, 0.0f, width);
  player->aimPosition.y = std::clamp(player->aimPosition.y, 0.0f, height);
  player->crosshair->set_position_from_screen({player->aimPosition.x, player->aimPosition.y});

  const float free = c_.currentWaypoint ? c_.currentWaypoint->freeLook : 0;
  if (c_.player2Object) {
    player->freeLookDirection = {0, 0};
  } else {
    player->freeLookDirection = sl::Vec2((player->aimPosition.x - 0.5f * width) / width, (player->aimPosition.y - 0.5f * height) / height) *
                                2.0f * free;
  }
  player->currentRecoil = sl::lerp(player->currentRecoil, sl::vec3::zero, c_.time().delta_time * 3);
}

void ScopeAim::free_look() {
  AMBPlayer* p = c_.playerObject.get();
  if (!p || c_.playerMoving || p->hidingObject || !c_.currentWaypoint || c_.currentWaypoint->lookAtEnemies) return;
  const sl::Vec3 angles = c_.currentWaypoint->transform().euler_angles() + sl::Vec3(-p->freeLookDirection.y, p->freeLookDirection.x, 0);
  sl::Transform& head = p->playerHead ? p->playerHead->transform() : p->transform();
  head.set_euler_angles(angles);
  p->transform().set_euler_angles(angles);
}

void ScopeAim::zoom_in() {
  if (c_.scopeCamera) c_.scopeCamera->set_enabled(true);
  if (c_.is_night_vision) c_.night_vision_on();
  if (c_.soundplayer) c_.world().send_message(*c_.soundplayer, msg::play_zoom_in);
  if (c_.scopePanel) c_.scopePanel->set_active(true);
  if (c_.unscopePanel) c_.unscopePanel->set_active(false);
  c_.changeFov = true;
  c_.isZooming = true;
}

void ScopeAim::zoom_out() {
  if (c_.scopeCamera) c_.scopeCamera->set_enabled(false);
  if (c_.main_camaera) {
    if (auto* cam = c_.main_camaera->get_component<sl::Camera>()) cam->set_enabled(true);
  }
  if (c_.is_night_vision) c_.night_vision_off();
  if (c_.soundplayer) c_.world().send_message(*c_.soundplayer, msg::play_zoom_out);
  if (c_.scopePanel) c_.scopePanel->set_active(false);
  if (c_.unscopePanel) c_.unscopePanel->set_active(true);
  c_.changeFov = true;
  c_.isZooming = false;
}

void ScopeAim::animate_zoom() {
  if (!c_.changeFov || !c_.scopeCamera) return;
  const float step = c_.time().delta_time * 200;
  float& fov = c_.scopeCamera->field_of_view;
  if (c_.isZooming) {
    fov -= step;
    if (fov <= c_.zoomFov) {
      fov = c_.zoomFov;
      c_.changeFov = false;
    }
  } else {
    fov += step;
    if (fov >= c_.zoomFov) {
      fov = c_.unzoomFov;
      c_.changeFov = false;
    }
  }
}

void ScopeAim::taps() {
  if (auto_shoot::is_auto_shot || c_.input().touch_count() == 0) return;
  auto* events = c_.world().service<sl::EventSystem>();
  if (events && events->current_selected()) return;
  // No shot leaves once the mission is over or while time stands still (before the start tap, paused).
  const bool may_fire = !c_.isGameOver && c_.time().time_scale > 0;
  for (const sl::Touch& touch : c_.input().touches()) {
    switch (touch.phase) {
      case sl::TouchPhase::began:
        c_.Moved = false;
        c_.TouchFingerId = touch.finger_id;
        tap_from_ = touch.position;
        // A touch that began on a button (start, resume) or while time stood still is no shot.
        tap_began_in_play_ = may_fire && !c_.pointer_over_ui();
        break;
      case sl::TouchPhase::moved:
        if (touch.finger_id == c_.TouchFingerId && glm::length(touch.position - tap_from_) > tap_slop_pixels()) c_.Moved = true;
        break;
      case sl::TouchPhase::ended:
        if (touch.finger_id == c_.TouchFingerId && !c_.Moved && may_fire && tap_began_in_play_ && c_.ingamegui_obj) {
          if (auto* gui = c_.ingamegui_obj->get_component<InGameGUI>()) gui->DoShoot();
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace Ambush
