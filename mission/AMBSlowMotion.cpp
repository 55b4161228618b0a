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

// Overlapping slow motions each hold their own request of the slow-motion kind: the clock takes
// the slowest and lifts the kind when the last lets go, so one ending never cancels another.
void AMBSlowMotion::ask(float scale) {
  scale_ = scale;
  holding_ = true;
  world().clock().request(sl::ClockRequest::slow_motion, scale, this);
}

void AMBSlowMotion::release() {
  scale_ = 1;
  if (!holding_) return;
  holding_ = false;
  world().clock().release(sl::ClockRequest::slow_motion, this);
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
