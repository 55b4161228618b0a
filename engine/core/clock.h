#pragma once
// The one owner of the global time scale. Whoever wants time to run slower or stand still holds a
// request under its own kind; the clock composes them into Time::time_scale: any freeze holds
// everything, otherwise the slowest request wins (none runs time faster than 1), and with none time runs at 1. Lifting one
// request therefore restores whatever the others still ask for (resuming from a pause keeps a
// slow motion going; a slow motion that ends during a pause leaves time frozen).
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/time.h"

namespace sl {

enum class ClockRequest : unsigned char {
  start,        // before the player starts the mission
  pause,        // the pause menu
  store,        // a shop or panel opened over the running game
  loading,      // a scene load in progress
  slow_motion,  // an eased slow motion
  slow_down,    // a consumable or button that slows the fight
  kill_camera,  // a cinematic follow shot
  close_up,     // a creature's slowed close-up on the player
  count
};

class Clock {
 public:
  explicit Clock(Time& time) : time_(time) {}
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // Holds (or replaces) `who`'s request for `scale`; 0 freezes. Negative and non-finite scales
  // are taken as 0 and 1 respectively, so a bad value can neither run time backwards nor stick.
  // Several holders of one kind (two slow motions at once) each keep their own request, named by
  // `holder`; the kind asks for the slowest of them and is lifted when the last lets go.
  void request(ClockRequest who, float scale, const void* holder = nullptr);
  void release(ClockRequest who, const void* holder = nullptr);
  // Drops every request (a scene change: the requests belong to the scene being left).
  void release_all();
  bool holds(ClockRequest who) const { return !requests_[index(who)].empty(); }
  std::optional<float> requested(ClockRequest who) const;
  // The composed scale, as Time::time_scale holds it.
  float scale() const { return time_.time_scale; }
  bool frozen() const { return time_.time_scale <= 0; }

 private:
  static size_t index(ClockRequest who) { return size_t(who); }
  void compose();

  Time& time_;
  struct Held {
    const void* holder;
    float scale;
  };
  std::array<std::vector<Held>, size_t(ClockRequest::count)> requests_{};
};

}  // namespace sl
