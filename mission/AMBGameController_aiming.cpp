// Mission controller: drag aiming of the scope, the scope marker and its learned limits, the aim
// position of each player, free look, the zoom toggle and tap to fire.
#include <algorithm>

#include "actors/enemy_damage.h"
#include "engine/physics/physics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "frontend/InGameGUI.h"
#include "frontend/tutorials.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "weapons/auto_shoot.h"

namespace Ambush {

namespace {
// The player rig's own colliders; the scope's marker ray looks past them.
constexpr int k_player_rig_layer = 8;
}  // namespace

// Casts a ray from the middle of the scope camera's image and returns the first hit within
// max_distance on the layers in mask. The result is empty when the camera or the physics service
// is missing, as well as when nothing is struck. An image 1001 pixels wide starting at pixel 10 is
// centred on 500 + 10 = 510.
std::optional<sl::RaycastHit> AMBGameController::scope_centre_ray(float max_distance, uint32_t mask) const {
  sl::Camera* cam = scopeCamera.get();
  auto* physics = world().service<sl::Physics>();
  if (!cam || !physics) return std::nullopt;
  // Integer halves of the image, as the shot takes them.
  const sl::Vec2 centre{float(int(cam->pixel_width()) / 2) + cam->pixel_x(), float(int(cam->pixel_height()) / 2) + cam->pixel_y()};
  const sl::Ray ray = cam->screen_point_to_ray(centre);
  return physics->raycast(ray.origin, ray.direction, max_distance, mask);
}

void AMBGameController::fixed_update() { drag_aiming(); }

// Touches first add to the rotation targets, which are then held to the limits learned so far. The
// scope ray afterwards places the marker and may learn new limits. Auto shot skips only the touch
// part, so the marker still follows what the scope sees.
void AMBGameController::drag_aiming() {
  if (!auto_shoot::is_auto_shot) {
    for (const sl::Touch& touch : input().touches()) {
      if (touch.phase != sl::TouchPhase::moved || axes != RotationAxes::MouseXAndY) continue;
      const float fov = scopeCamera ? scopeCamera->field_of_view : unzoomFov;
      // Turning per pixel shrinks with the field of view, so a drag stays fine when zoomed in: 60
      // gives 0.2 and 3 gives 0.01, before the shared static sensitivity.
      sensitivityX = sensitivityY = fov / 300;
      rotationXtemp += touch.delta_position.x * sensitivityX * sensitivity;
      rotationYtemp += touch.delta_position.y * sensitivityY * sensitivity;
      const float scale = time().time_scale;
      // The temp totals are the goal and the rotation closes a third of the gap per moved touch at
      // normal time scale. From 0 towards 9 it goes 3, 5, 6.33.
      rotationX += scale * (rotationXtemp - rotationX) / 3;
      rotationY += scale * (rotationYtemp - rotationY) / 3;
      // Once the tutorial below sets once_once, drags still change the totals but no longer turn
      // the scope camera.
      if (!once_once && scopeCamera) {
        sl::Transform& cam = scopeCamera->transform();
        const sl::Quat goal = sl::quat_from_euler({-rotationY, rotationX, 0});
        cam.set_local_rotation(sl::quat_slerp(transform().local_rotation(), goal, 50 * time().fixed_delta_time));
      }
    }
    // A limit counts only after its first flag has been cleared, so the starting values of 360
    // either way never stop a drag. Only the goal is clamped; the smoothed rotation follows it.
    if (rotationXtemp < xMinLimit && !firstXMin) rotationXtemp = xMinLimit;
    else if (rotationXtemp > xMaxLimit && !firstXMax) rotationXtemp = xMaxLimit;
    if (rotationYtemp < yMinLimit && !firstYMin) rotationYtemp = yMinLimit;
    else if (rotationYtemp > yMaxLimit && !firstYMax) rotationYtemp = yMaxLimit;
  }

  const auto hit = scope_centre_ray(1500, sl::Physics::k_all_layers & ~(1u << k_player_rig_layer));
  if (!hit || !hit->object) return;  // the sky: no limit is learned and the marker stays

  sl::SceneObject& root = hit->object->transform().root().object();
  // The hit may be on a child collider, so its root is compared with the first soldier listed at
  // the current waypoint. The once flag lets this happen a single time per controller.
  if (tutorials::is_tut_running && !once && root.compare_tag("enemy_soldier") && currentWaypoint &&
      !currentWaypoint->enemies.empty() && currentWaypoint->enemies.front().get() == &root) {
    once = true;
    once_once = true;
    // Later: the tutorial moves on to its zoom step (`InGameGUI.enable_zoom_tut`).
  }

  // With the main camera off, the last screen position is kept and used again below.
  if (sl::Camera* main = main_camera(); main && main->enabled()) positionOnScreen = main->world_to_screen_point(hit->point);
  // These copies are taken before the clamp, so a point beyond the screen still counts as past its
  // edge.
  tempX = positionOnScreen.x;
  tempY = positionOnScreen.y;
  const float width = float(world().screen_width());
  const float height = float(world().screen_height());

  // A marker within 5 pixels of an edge fixes the rotation goal there as that side's limit. On a
  // 1920 wide screen, x = 1916 sets xMaxLimit. The first such value replaces the default even
  // though it is smaller; later ones may only widen the range.
  if (tempX > width - 5 && (rotationXtemp > xMaxLimit || firstXMax)) {
    xMaxLimit = rotationXtemp;
    firstXMax = false;
  } else if (tempX < 5 && (rotationXtemp < xMinLimit || firstXMin)) {
    xMinLimit = rotationXtemp;
    firstXMin = false;
  }
  if (tempY > height - 5 && (rotationYtemp > yMaxLimit || firstYMax)) {
    yMaxLimit = rotationYtemp;
    firstYMax = false;
  } else if (tempY < 5 && (rotationYtemp < yMinLimit || firstYMin)) {
    yMinLimit = rotationYtemp;
    firstYMin = false;
  }

  positionOnScreen.x = std::clamp(positionOnScreen.x, 0.0f, width);
  positionOnScreen.y = std::clamp(positionOnScreen.y, 0.0f, height);

  if (scopeParent) {
    if (auto* rect = scopeParent->get_component<sl::RectTransform>()) {
      const sl::Vec2 now = rect->screen_rect().center();
      const sl::Vec2 goal{positionOnScreen.x, positionOnScreen.y};
      // The share of the way covered per fixed step: a step of 0.02 s gives 1 and the marker jumps
      // to its goal, while 0.01 s gives half the distance.
      const float t = std::clamp(50 * time().fixed_delta_time, 0.0f, 1.0f);
      rect->set_position_from_screen(now + (goal - now) * t);
    }
  }
}

// Recoil is added to the absolute pointer position, not to the previous aim, so it does not pile
// up from frame to frame while the pointer is in use.
void AMBGameController::Aiming(AMBPlayer* player) {
  if (!player || !player->crosshair) return;
  const bool first = player == playerObject.get();
  const float width = float(world().screen_width());
  const float height = float(world().screen_height());
  sl::Input& in = input();

  if (first || isMobile) {
    const bool pointer_moved = in.get_axis_raw("Mouse X") != 0 || in.get_axis_raw("Mouse Y") != 0 ||
                               in.get_mouse_button_down(0) || in.touch_count() > 0;
    // This stays set while the pointer rests, so the crosshair keeps following it until a stick or
    // key axis takes over.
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
    player->aimPosition += sl::Vec3(h, v, player->aimPosition.z) * player->crosshairSpeed * time().delta_time;
  }

  // Clamping comes after recoil and axis movement, so neither can push the crosshair off the
  // screen or the free look past its range.
  player->aimPosition.x = std::clamp(player->aimPosition.x, 0.0f, width);
  player->aimPosition.y = std::clamp(player->aimPosition.y, 0.0f, height);
  player->crosshair->set_position_from_screen({player->aimPosition.x, player->aimPosition.y});

  const float free = currentWaypoint ? currentWaypoint->freeLook : 0;
  if (player2Object) {
    player->freeLookDirection = {0, 0};
  } else {
    // The offset from the screen centre becomes an angle from -free to free. With a width of 1000,
    // aim at 750 and freeLook 10, it is 0.25 * 2 * 10 = 5 degrees.
    player->freeLookDirection = sl::Vec2((player->aimPosition.x - 0.5f * width) / width, (player->aimPosition.y - 0.5f * height) / height) *
                                2.0f * free;
  }
  player->currentRecoil = sl::lerp(player->currentRecoil, sl::vec3::zero, time().delta_time * 3);
}

// The angles are rebuilt from the waypoint's own rotation on each call, so the offset never
// accumulates. A moving or hidden player, or a waypoint that looks at its enemies, keeps its
// rotation untouched here.
void AMBGameController::free_look() {
  AMBPlayer* p = playerObject.get();
  if (!p || playerMoving || p->hidingObject || !currentWaypoint || currentWaypoint->lookAtEnemies) return;
  const sl::Vec3 angles = currentWaypoint->transform().euler_angles() + sl::Vec3(-p->freeLookDirection.y, p->freeLookDirection.x, 0);
  sl::Transform& head = p->playerHead ? p->playerHead->transform() : p->transform();
  head.set_euler_angles(angles);
  p->transform().set_euler_angles(angles);
}

// Switches cameras and panels at once but only requests the change in field of view, which
// zoom_animation carries out over the following calls.
void AMBGameController::ZoomPressed() {
  if (scopeCamera) scopeCamera->set_enabled(true);
  // Later: night levels switch the soldiers to the heat view (`night_vision_on`).
  // Later: the voice player's zoom-in cue.
  if (soundplayer) world().send_message(*soundplayer, "play_zoom_in");
  if (scopePanel) scopePanel->set_active(true);
  if (unscopePanel) unscopePanel->set_active(false);
  changeFov = true;
  isZooming = true;
}

void AMBGameController::UnZoomPressed() {
  if (scopeCamera) scopeCamera->set_enabled(false);
  if (main_camaera) {
    if (auto* cam = main_camaera->get_component<sl::Camera>()) cam->set_enabled(true);
  }
  // Later: night levels switch the heat view off (`night_vision_off`).
  // Later: the voice player's zoom-out cue.
  if (soundplayer) world().send_message(*soundplayer, "play_zoom_out");
  if (scopePanel) scopePanel->set_active(false);
  if (unscopePanel) unscopePanel->set_active(true);
  changeFov = true;
  isZooming = false;
}

void AMBGameController::zoom_animation() {
  if (!changeFov || !scopeCamera) return;
  // The view changes by 200 degrees per second, so zooming in from 60 to 3 takes about 0.29 s.
  const float step = time().delta_time * 200;
  float& fov = scopeCamera->field_of_view;
  if (isZooming) {
    fov -= step;
    // The last step may overshoot, so the value is set to zoomFov exactly before the animation
    // ends.
    if (fov <= zoomFov) {
      fov = zoomFov;
      changeFov = false;
    }
  } else {
    fov += step;
    if (fov >= zoomFov) {
      fov = unzoomFov;
      changeFov = false;
    }
  }
}

// A tap is a touch that begins and ends without moving. One finger is followed at a time, and the
// latest to begin takes over. Nothing is read while a UI element is selected.
void AMBGameController::tap_to_fire() {
  if (auto_shoot::is_auto_shot || input().touch_count() == 0) return;
  auto* events = world().service<sl::EventSystem>();
  if (events && events->current_selected()) return;
  // No shot leaves once the mission is over or while time stands still (before the start tap, paused).
  const bool may_fire = !isGameOver && time().time_scale > 0;
  for (const sl::Touch& touch : input().touches()) {
    switch (touch.phase) {
      case sl::TouchPhase::began:
        Moved = false;
        TouchFingerId = touch.finger_id;
        break;
      case sl::TouchPhase::moved:
        if (touch.finger_id == TouchFingerId) Moved = true;
        break;
      case sl::TouchPhase::ended:
        // Time and game state are checked only on release, so the finger is still followed while
        // firing is barred. The shot goes through the in-game GUI's DoShoot, not the controller's
        // method of the same name.
        if (touch.finger_id == TouchFingerId && !Moved && may_fire && ingamegui_obj) {
          if (auto* gui = ingamegui_obj->get_component<InGameGUI>()) gui->DoShoot();
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace Ambush
