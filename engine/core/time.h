#pragma once
// Frame and physics time. Scaled time is real frame time capped at 1/3 s, times time_scale.
#include <cstdint>

namespace sl {

struct Time {
  static constexpr float k_fixed_delta = 0.02f;   // seconds of scaled time per physics step
  static constexpr float k_max_delta = 1.0f / 3;  // cap on one frame's real time

  float delta_time = 0;           // scaled seconds of this frame (k_fixed_delta inside fixed steps)
  float unscaled_delta_time = 0;  // real seconds of this frame, capped
  double time = 0;                // scaled seconds since start (fixed-step time inside fixed steps)
  double unscaled_time = 0;       // real seconds since start
  double fixed_time = 0;          // scaled seconds of completed physics steps
  float time_scale = 1;           // shared by everything; 0 freezes physics and scaled waits
  int64_t frame_count = 0;        // frames started so far; the first frame is 1
  bool in_fixed_step = false;
  float fixed_delta_time = k_fixed_delta;
};

}  // namespace sl
