#include "mission/AMBSlowMotion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/reflect_codecs.h"

SL_REGISTER_AS(Ambush::AMBSlowMotion, AMBSlowMotion)

namespace Ambush {

namespace {
constexpr float k_close = 0.05f;
// Every slow motion holding a scale now, of any world; the clock has one slot for them all.
std::vector<AMBSlowMotion*>& holders() {
  static std::vector<AMBSlowMotion*> list;
  return list;
}
}  // namespace

void AMBSlowMotion::reflect(sl::TypeBuilder<AMBSlowMotion>& t) {
  t.field("targetSpeed", &AMBSlowMotion::targetSpeed);
  t.field("targetSpeedChange", &AMBSlowMotion::targetSpeedChange);
  t.field("endTime", &AMBSlowMotion::endTime);
  t.field("startSound", &AMBSlowMotion::startSound);
  t.field("endSound", &AMBSlowMotion::endSound);
  t.field("playOnEnabled", &AMBSlowMotion::playOnEnabled);
  t.message("StartSlowMotion", &AMBSlowMotion::StartSlowMotion);
  t.routine("SlowMotion", &AMBSlowMotion::SlowMotion);
}

void AMBSlowMotion::on_enable() {
  if (playOnEnabled) StartSlowMotion();
}

void AMBSlowMotion::on_disable() {
  // Disabling does not stop routines by itself; a running one would ask again next frame.
  stop_routine("SlowMotion");
  release();
}

void AMBSlowMotion::on_destroy() { release(); }

// Overlapping slow motions share the clock's one slot: it carries the slowest scale any of this
// world's holds, and is lifted only when the last lets go, so one ending never cancels another.
void AMBSlowMotion::compose() {
  std::optional<float> slowest;
  for (const AMBSlowMotion* s : holders())
    if (&s->world() == &world()) slowest = std::min(slowest.value_or(s->scale_), s->scale_);
  if (slowest) world().clock().request(sl::ClockRequest::slow_motion, *slowest);
  else world().clock().release(sl::ClockRequest::slow_motion);
}

void AMBSlowMotion::ask(float scale) {
  scale_ = scale;
  if (!holding_) holders().push_back(this);
  holding_ = true;
  compose();
}

void AMBSlowMotion::release() {
  scale_ = 1;
  if (!holding_) return;
  holding_ = false;
  std::erase(holders(), this);
  compose();
}

void AMBSlowMotion::StartSlowMotion() {
  stop_routine("SlowMotion");
  start_routine(SlowMotion(), "SlowMotion");
}

sl::Routine AMBSlowMotion::SlowMotion() {
  scale_ = world().clock().requested(sl::ClockRequest::slow_motion).value_or(1.0f);
  auto glide_to = [&](float target) { ask(sl::lerp(scale_, target, time().unscaled_delta_time * targetSpeedChange)); };
  while (std::fabs(scale_ - targetSpeed) > k_close) {
    glide_to(targetSpeed);
    co_await sl::next_frame();
  }
  ask(targetSpeed);
  co_await sl::wait_real(endTime);
  while (std::fabs(scale_ - 1) > k_close) {
    glide_to(1);
    co_await sl::next_frame();
  }
  release();
}

}  // namespace Ambush
