#pragma once
// The mission controller's rail run: which waypoint's soldiers and civilians are spawned next (and
// the waypoint each soldier is handed), arrival at a waypoint, the forks and their arrows, and the
// progression rule that moves the player on or declares the win. It works on the controller's
// designed fields and keeps the run's own bookkeeping.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace Ambush {

class AMBGameController;
class AMBWaypoint;

class RailRun {
 public:
  explicit RailRun(AMBGameController& controller) : c_(controller) {}

  bool spawn_enemies(bool canAlert);
  void spawn_civilians();
  void arrive();
  void take_branch(AMBWaypoint* target);  // a fork arrow was taken
  void progress();                        // every frame while the mission runs

  // Whether the waypoint's soldiers may be hurt: the player stands there or has passed it.
  bool reached_before(const sl::SceneObject* waypoint) const;
  // The waypoint whose enemy list holds the soldier, or null (a soldier of no waypoint).
  sl::SceneObject* listing(const sl::SceneObject& soldier) const;

  // The move routine (the controller's designed routine) marks its run here.
  bool moving() const { return move_running_; }
  void set_moving(bool running) {
    move_running_ = running;
    if (running) waiting_at_fork_ = false;
  }

 private:
  bool is_spawned(const sl::SceneObject& entry) const;
  AMBWaypoint* first_listing() const;  // the first waypoint, in `waypoints` order, that lists enemies
  bool has_unspawned(const AMBWaypoint& wp) const;
  int live_count(const AMBWaypoint& wp) const;

  AMBGameController& c_;
  std::vector<sl::Ref<sl::SceneObject>> reached_;  // waypoints the player has stood on
  std::vector<sl::Ref<sl::SceneObject>> spawned_;  // clones made from placeholders
  bool move_running_ = false;                      // a move routine is between its start and its end
  bool waiting_at_fork_ = false;                   // arrows are out; the player waits for a pick
};

}  // namespace Ambush
