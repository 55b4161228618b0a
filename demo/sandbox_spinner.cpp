/*
 * Two components that exercise the engine's frame hook, routines and messages. The spinner turns
 * in update() while a routine launched from start() changes its scale and sends the running pulse
 * count to the listener object. The listener records what reaches it, and the reflect functions
 * register the names under which the routine and messages are called.
 */
#include "demo/sandbox_spinner.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"

namespace demo {

SL_REGISTER(sandbox_spinner)
SL_REGISTER(sandbox_listener)

void sandbox_spinner::reflect(sl::TypeBuilder<sandbox_spinner>& t) {
  t.field("degrees_per_second", &sandbox_spinner::degrees_per_second);
  t.field("pulse_interval", &sandbox_spinner::pulse_interval);
  t.field("listener", &sandbox_spinner::listener);
  t.field("pulses", &sandbox_spinner::pulses);
  t.routine("pulse", &sandbox_spinner::pulse);
}

void sandbox_spinner::start() { start_routine("pulse"); }

void sandbox_spinner::update() {
  transform().rotate(sl::Vec3(0, degrees_per_second * time().delta_time, 0));
}

sl::Routine sandbox_spinner::pulse() {
  for (;;) {
    co_await sl::wait(pulse_interval);
    ++pulses;
    // The count has already gone up, so pulse 1 swells to 1.2 and pulse 2 returns to 1.0.
    transform().set_local_scale(sl::Vec3(pulses % 2 ? 1.2f : 1.0f));
    // Looked up after each wait because the target may be unset or gone by then.
    if (sl::SceneObject* l = listener.get()) world().send_message(*l, "spinner_pulsed", pulses, sl::Receiver::required);
  }
}

void sandbox_listener::reflect(sl::TypeBuilder<sandbox_listener>& t) {
  t.field("last_pulse", &sandbox_listener::last_pulse);
  t.field("heard", &sandbox_listener::heard);
  t.field("clicks", &sandbox_listener::clicks);
  t.message("spinner_pulsed", &sandbox_listener::spinner_pulsed);
  t.message("button_clicked", &sandbox_listener::button_clicked);
}

void sandbox_listener::spinner_pulsed(int count) {
  last_pulse = count;
  ++heard;
  if (heard == 1) sl::log::info("sandbox: first pulse heard");
}

void sandbox_listener::button_clicked() {
  ++clicks;
  sl::log::infof("sandbox: button clicked ({})", clicks);
}

}  // namespace demo
