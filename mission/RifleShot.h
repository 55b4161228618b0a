#pragma once
// The mission controller's shot: a round along the scope's centre becomes one hit event handed to
// what it struck (HitEvent.h); the shoot tutorial's rule stays here. Also the fire-rate counters,
// the fire and reload buttons, and taking pickups and fork arrows under the crosshair.
#include <vector>

#include "engine/core/variant.h"
#include "mission/HitEvent.h"

namespace Ambush {

class AMBGameController;
class AMBPlayer;

class RifleShot {
 public:
  explicit RifleShot(AMBGameController& controller) : c_(controller) {}

  void fire(AMBPlayer* player);
  // Resolves one hit of `shooter`'s round.
  void resolve(const sl::RaycastHit& hit, AMBPlayer* shooter);
  HitEvent hit_event(const sl::RaycastHit& hit, AMBPlayer* shooter);
  void pick_up(AMBPlayer* player);
  // The round's look: the flash and light at the muzzle, the spent casing, and a tracer to each
  // point struck (none when nothing was struck).
  void effects(const std::vector<sl::Vec3>& struck);
  void count_fire_rate();  // every frame
  void buttons();          // every frame, pointer off the UI

 private:
  AMBGameController& c_;
};

}  // namespace Ambush
