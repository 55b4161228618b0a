/*
 * Holds an agent's tuning values and movement state, and hands each movement call to the world's
 * Navigation service with the agent itself as the argument. Without that service the calls do
 * nothing or return false, infinity or a zero velocity. Enabling registers the agent with the
 * service and disabling withdraws it.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"

namespace sl {

SL_REGISTER(NavMeshAgent)

void NavMeshAgent::reflect(TypeBuilder<NavMeshAgent>& t) {
  t.field("speed", &NavMeshAgent::speed);
  t.field("angular_speed", &NavMeshAgent::angular_speed);
  t.field("acceleration", &NavMeshAgent::acceleration);
  t.field("stopping_distance", &NavMeshAgent::stopping_distance);
  t.field("radius", &NavMeshAgent::radius);
  t.field("height", &NavMeshAgent::height);
  t.field("auto_braking", &NavMeshAgent::auto_braking);
  t.field("update_rotation", &NavMeshAgent::update_rotation);
  t.field("base_offset", &NavMeshAgent::base_offset);
}

// Looked up on each call instead of being cached, so callers test for null each time.
Navigation* NavMeshAgent::nav() const { return world().service<Navigation>(); }

void NavMeshAgent::on_enable() {
  if (Navigation* n = nav()) n->agent_enabled(*this);
}

// The destination is forgotten here, so an agent enabled again waits for a new set_destination.
// stopped_ is not touched: an agent stopped before stays stopped.
void NavMeshAgent::on_disable() {
  if (Navigation* n = nav()) n->agent_disabled(*this);
  has_destination_ = false;
  arrived_ = false;
}

bool NavMeshAgent::set_destination(Vec3 target) {
  Navigation* n = nav();
  return n && n->agent_set_destination(*this, target);
}

void NavMeshAgent::set_is_stopped(bool stopped) {
  if (Navigation* n = nav()) n->agent_set_stopped(*this, stopped);
}

float NavMeshAgent::remaining_distance() const {
  Navigation* n = nav();
  return n ? n->agent_remaining_distance(*this) : std::numeric_limits<float>::infinity();
}

bool NavMeshAgent::path_pending() const {
  Navigation* n = nav();
  return n && n->agent_path_pending(*this);
}

bool NavMeshAgent::has_path() const {
  Navigation* n = nav();
  return n && n->agent_has_path(*this);
}

Vec3 NavMeshAgent::velocity() const {
  Navigation* n = nav();
  return n ? n->agent_velocity(*this) : Vec3(0);
}

bool NavMeshAgent::warp(Vec3 position) {
  Navigation* n = nav();
  return n && n->agent_warp(*this, position);
}

void NavMeshAgent::reset_path() {
  if (Navigation* n = nav()) n->agent_reset_path(*this);
}

bool NavMeshAgent::is_on_nav_mesh() const {
  Navigation* n = nav();
  return n && n->agent_on_mesh(*this);
}

}  // namespace sl
