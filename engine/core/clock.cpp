/*
 * Keeps a separate list of requests for each kind and recomputes the shared time scale from all of
 * them after each change, so no caller has to know or restore the previous value.
 */
#include "engine/core/clock.h"

#include <algorithm>
#include <cmath>

namespace sl {

void Clock::request(ClockRequest who, float scale, const void* holder) {
  if (who == ClockRequest::count) return;
  if (!std::isfinite(scale)) scale = 1;
  scale = std::max(scale, 0.0f);
  auto& held = requests_[index(who)];
  auto mine = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.holder == holder; });
  if (mine != held.end()) mine->scale = scale;
  else held.push_back({holder, scale});
  compose();
}

void Clock::release(ClockRequest who, const void* holder) {
  if (who == ClockRequest::count) return;
  std::erase_if(requests_[index(who)], [&](const Held& h) { return h.holder == holder; });
  compose();
}

void Clock::release_all() {
  for (auto& r : requests_) r.clear();
  compose();
}

std::optional<float> Clock::requested(ClockRequest who) const {
  // Stays empty when nobody of this kind asks, which compose must tell apart from a request for 0.
  std::optional<float> slowest;
  for (const Held& h : requests_[index(who)]) slowest = std::min(slowest.value_or(h.scale), h.scale);
  return slowest;
}

void Clock::compose() {
  // Starting at 1 caps the result: 0.5 and 2 give 0.5, a lone 2 gives 1.
  float scale = 1;
  for (size_t i = 0; i < requests_.size(); ++i)
    if (auto r = requested(ClockRequest(i))) scale = std::min(scale, *r);
  time_.time_scale = scale;
}

}  // namespace sl
