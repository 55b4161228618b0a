/*
 * Turns and zooms a camera onto an enemy or civilian of a waypoint, then eases it back to the
 * player. SetEnemyObjectToFocusOn picks the object and raises the flags, update does the turning
 * and zooming while canLook holds, and Defocus drops that flag so the same update takes the return
 * path. start has to run first, because it stores the root object to return to and the field of
 * view to restore.
 */
#include "mission/FocusOnEnemy.h"

#include "actors/Civilian.h"
#include "actors/enemy_attacking_1.h"
#include "engine/core/reflect_codecs.h"
#include "mission/AMBWaypoint.h"

SL_REGISTER_AS(Ambush::FocusOnEnemy, FocusOnEnemy)

namespace Ambush {

void FocusOnEnemy::reflect(sl::TypeBuilder<FocusOnEnemy>& t) {
  t.field("fieldOfViewToSet", &FocusOnEnemy::fieldOfViewToSet);
  t.field("fieldOfViewSetSpeed", &FocusOnEnemy::fieldOfViewSetSpeed);
  t.field("damping", &FocusOnEnemy::damping);
  t.field("objectToFocusOn", &FocusOnEnemy::objectToFocusOn);
  t.field("myCamera", &FocusOnEnemy::myCamera);
  t.field("canLook", &FocusOnEnemy::canLook);
  t.field("nowLook", &FocusOnEnemy::nowLook);
  t.field("canChangeFieldOfView", &FocusOnEnemy::canChangeFieldOfView);
  t.field("defaultFieldOFView", &FocusOnEnemy::defaultFieldOFView);
  t.field("player", &FocusOnEnemy::player);
  t.message("Defocus", &FocusOnEnemy::Defocus);
}

void FocusOnEnemy::start() {
  player = &transform().root().object();
  myCamera = object().get_component<sl::Camera>();
  if (myCamera) defaultFieldOFView = myCamera->field_of_view;
}

// Focuses on the entry's objToFocusOn but returns its objToTarget. A null waypoint, an index out
// of range, an empty entry or a missing component returns null and leaves the present focus as it
// was.
sl::SceneObject* FocusOnEnemy::SetEnemyObjectToFocusOn(AMBWaypoint* waypoint, int index, bool isCivilian) {
  if (!waypoint || index < 0) return nullptr;
  const auto& list = isCivilian ? waypoint->civilians : waypoint->enemies;
  if (size_t(index) >= list.size() || !list[size_t(index)]) return nullptr;
  sl::SceneObject& entry = *list[size_t(index)];
  sl::SceneObject* focus = nullptr;
  sl::SceneObject* target = nullptr;
  if (isCivilian) {
    auto* civilian = entry.get_component<Civilian>();
    if (!civilian) return nullptr;
    focus = civilian->objToFocusOn.get();
    target = civilian->objToTarget.get();
  } else {
    auto* attack = entry.get_component<enemy_attacking_1>();
    if (!attack) return nullptr;
    focus = attack->objToFocusOn.get();
    target = attack->objToTarget.get();
  }
  objectToFocusOn = focus;
  canLook = true;
  nowLook = true;
  // Raised again for each new focus because update clears it once the zoom is done.
  canChangeFieldOfView = true;
  return target;
}

void FocusOnEnemy::Defocus() { canLook = false; }

// newDirection is used as a world position, from which the camera's own is subtracted. Nearly
// equal points are skipped, as they give no direction to look in.
void FocusOnEnemy::SmoothLook(const sl::Vec3& newDirection) {
  const sl::Vec3 to = newDirection - transform().position();
  if (glm::length(to) < 1e-6f) return;
  transform().set_rotation(sl::rotate_towards(transform().rotation(), sl::look_rotation(to), time().delta_time * damping));
}

void FocusOnEnemy::update() {
  const float dt = time().delta_time;
  sl::Transform& me = transform();
  // An empty focus object takes the return path below even while canLook is still set.
  if (canLook && objectToFocusOn) {
    if (nowLook) {
      const sl::Vec3 to = objectToFocusOn->transform().position() - me.position();
      // Covers a share of the remaining turn, so it slows as it nears: with damping 5 and a 0.02 s
      // frame, a tenth of the angle.
      if (glm::length(to) > 1e-6f) me.set_rotation(sl::quat_slerp(me.rotation(), sl::look_rotation(to), dt * damping));
    }
    if (canChangeFieldOfView && myCamera) {
      myCamera->field_of_view -= fieldOfViewSetSpeed * dt;
      if (myCamera->field_of_view <= fieldOfViewToSet) {
        myCamera->field_of_view = fieldOfViewToSet;
        canChangeFieldOfView = false;
      }
    }
    return;
  }
  if (player) {
    me.set_position(sl::move_towards(me.position(), player->transform().position(), dt));
    me.set_rotation(sl::quat_slerp(me.rotation(), player->transform().rotation(), dt));
  }
  if (sl::Camera* main = sl::Camera::main(world())) main->transform().set_local_euler_angles({0, 0, 0});
  if (myCamera) {
    // Widens five times as fast as the zoom narrowed: at a speed of 10, going from 60 to 30 takes
    // 3 s and coming back 0.6 s. The clamp below stops it at the stored default.
    myCamera->field_of_view += fieldOfViewSetSpeed * 5 * dt;
    if (myCamera->field_of_view >= defaultFieldOFView) myCamera->field_of_view = defaultFieldOFView;
  }
}

}  // namespace Ambush
