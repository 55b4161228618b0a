#pragma once
// An agent that walks its object over the navigation mesh toward a destination, steered by the
// crowd (avoiding other agents). It joins the crowd while enabled and a mesh exists; its object's
// position follows the agent (plus base_offset) after update. Moving the object by hand (or its
// parent) puts the agent at the nearest mesh point there, keeping its destination.
#include <limits>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/navigation.h"

namespace sl {

class NavMeshAgent final : public Component {
  SL_COMPONENT(NavMeshAgent, Component)

 public:
  static void reflect(TypeBuilder<NavMeshAgent>& t);
  bool wants_frame_hooks() const override { return false; }
  void on_enable() override;
  void on_disable() override;

  float speed = 3.5f;               // top speed, metres per second
  float angular_speed = 120;        // turn rate toward the velocity, degrees per second
  float acceleration = 8;           // metres per second squared
  float stopping_distance = 0;      // stops this far (along the path) from the destination, metres
  float radius = 0.5f;              // metres, for avoiding other agents
  float height = 2;                 // metres
  bool auto_braking = true;         // slow down before the destination; false runs in at full speed
  bool update_rotation = true;      // turn the object toward where it moves
  float base_offset = 0;            // object height above the mesh point, metres

  // Walks to the mesh point nearest `target` (within Navigation::k_snap_distance). False, keeping
  // the old path, when nothing of the mesh is near or the agent is not on a mesh.
  bool set_destination(Vec3 target);
  Vec3 destination() const { return destination_; }  // the snapped point last asked for
  bool is_stopped() const { return stopped_; }
  // Stopping brakes the agent but keeps its path; resuming walks on along it.
  void set_is_stopped(bool stopped);
  // Metres along the path to its end; infinity while no path is known (pending or none).
  float remaining_distance() const;
  bool path_pending() const;  // a destination is asked for and its path not found yet
  bool has_path() const;      // a path is being followed (false after arrival or reset_path)
  Vec3 velocity() const;      // metres per second; zero off the crowd
  // Moves the agent to the mesh point nearest `position` at once and clears its path.
  // False when nothing of the mesh is near.
  bool warp(Vec3 position);
  void reset_path();
  bool is_on_nav_mesh() const;

 private:
  friend class Navigation;
  Navigation* nav() const;

  NavAgentHandle handle_;
  Vec3 destination_{0};
  bool has_destination_ = false;  // asked for and not reached or reset
  bool arrived_ = false;
  bool stopped_ = false;
  bool coasting_ = false;         // final approach without braking, steered by velocity
  bool written_ = false;
  Vec3 last_written_{0};          // the position we gave the transform, to notice teleports
  float applied_[5] = {-1, -1, -1, -1, -1};  // crowd parameters last sent
};

}  // namespace sl
