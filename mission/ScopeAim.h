#pragma once
// The mission controller's aim and zoom: drags turn the scope, the scope marker follows its aim on
// the wide view, each player's crosshair aim and free look, the zoom toggle and its animation,
// and taps that fire. It works on the controller's designed fields and keeps its own bookkeeping.
#include <cstdint>
#include <optional>

#include "engine/core/math.h"
#include "engine/core/variant.h"

namespace Ambush {

class AMBGameController;
class AMBPlayer;

class ScopeAim {
 public:
  explicit ScopeAim(AMBGameController& controller) : c_(controller) {}

  void drag();                        // every physics step
  void aim_position(AMBPlayer* player);  // every frame, per player
  void free_look();
  void zoom_in();
  void zoom_out();
  void animate_zoom();
  void taps();                        // every frame, last
  // The ray through the centre of the scope camera's image, where shots go.
  std::optional<sl::RaycastHit> centre_ray(float max_distance, uint32_t mask) const;
  // How far a finger may wander and still tap, in pixels of this screen.
  float tap_slop_pixels() const;

 private:
  AMBGameController& c_;
  sl::Vec2 aim_applied_{0, 0};      // the yaw and pitch last given to the scope camera
  sl::Vec2 tap_from_{0, 0};         // where the tracked finger went down
  bool tap_began_in_play_ = false;  // that touch began while the game ran, off the UI
};

}  // namespace Ambush
