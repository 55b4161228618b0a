/*
 * Publishes a rail waypoint's fields by name to the engine's reflection and adjusts the record
 * once when it awakes. Apart from that hook the waypoint is plain data and takes no step of its
 * own.
 */
#include "mission/AMBWaypoint.h"

#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "mission/AMBPickup.h"

namespace Ambush {

void AMBWaypoint::reflect(sl::TypeBuilder<AMBWaypoint>& t) {
  t.field("nextWaypoint", &AMBWaypoint::nextWaypoint);
  t.field("lookAtWaypoint", &AMBWaypoint::lookAtWaypoint);
  t.field("reachedWaypoint", &AMBWaypoint::reachedWaypoint);
  t.field("enemies", &AMBWaypoint::enemies);
  t.field("civilians", &AMBWaypoint::civilians);
  t.field("waitForEnemies", &AMBWaypoint::waitForEnemies);
  t.field("lookAtEnemies", &AMBWaypoint::lookAtEnemies);
  t.field("freeLook", &AMBWaypoint::freeLook);
  t.field("removeEnemiesDelay", &AMBWaypoint::removeEnemiesDelay);
  t.field("hidingObject", &AMBWaypoint::hidingObject);
  t.field("pickups", &AMBWaypoint::pickups);
  t.field("moveDelay", &AMBWaypoint::moveDelay);
  t.field("moveSpeed", &AMBWaypoint::moveSpeed);
  t.field("moveAcceleration", &AMBWaypoint::moveAcceleration);
  t.field("turnSpeed", &AMBWaypoint::turnSpeed);
  t.field("startAnimation", &AMBWaypoint::startAnimation);
  t.field("endAnimation", &AMBWaypoint::endAnimation);
  t.field("teleport", &AMBWaypoint::teleport);
  t.field("messageScreen", &AMBWaypoint::messageScreen);
  t.field("specialFunctions", &AMBWaypoint::specialFunctions);
  t.field("index", &AMBWaypoint::index);
  t.field("gizmoTime", &AMBWaypoint::gizmoTime);
}

void AMBWaypoint::awake() {
  // Each waypoint carries a preview camera for the level designer; the game never looks through it.
  if (auto* cam = get_component<sl::Camera>()) cam->set_enabled(false);
  // Overwrites whatever moveSpeed held before, so a value set ahead of this hook is lost: a
  // waypoint given 10 or 40 comes out at 15 either way. Code that needs another speed has to write
  // it after awake.
  moveSpeed = 15;
}

}  // namespace Ambush

SL_REGISTER_AS(Ambush::AMBWaypoint, AMBWaypoint)
