#include "engine/core/clock.h"

#include <algorithm>
#include <cmath>

namespace sl {

void Clock::request(ClockRequest who, float scale) {
  if (who == ClockRequest::count) return;
  if (!std::isfinite(scale)) scale = 1;
  requests_[index(who)] = std::max(scale, 0.0f);
  compose();
}

void Clock::release(ClockRequest who) {
  if (who == ClockRequest::count) return;
  requests_[index(who)].reset();
  compose();
}

void Clock::release_all() {
  for (auto& r : requests_) r.reset();
  compose();
}

void Clock::compose() {
  float scale = 1;
  for (const auto& r : requests_)
    if (r) scale = std::min(scale, *r);
  time_.time_scale = scale;
}

}  // namespace sl
