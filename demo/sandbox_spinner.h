#pragma once
// Test-screen behaviour: turns its object, pulses it with a routine and tells a listener each turn.
#include "engine/core/behaviour.h"

namespace demo {

class sandbox_spinner : public sl::Behaviour {
  SL_COMPONENT(sandbox_spinner, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<sandbox_spinner>& t);

  float degrees_per_second = 90;   // turn speed about +Y
  float pulse_interval = 0.5f;     // seconds between pulses
  sl::Ref<sl::SceneObject> listener;  // receives "spinner_pulsed" with the pulse count
  int pulses = 0;

  void start() override;
  void update() override;
  sl::Routine pulse();
};

class sandbox_listener : public sl::Behaviour {
  SL_COMPONENT(sandbox_listener, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<sandbox_listener>& t);

  int last_pulse = 0;
  int heard = 0;
  int clicks = 0;
  void spinner_pulsed(int count);
  void button_clicked();
};

}  // namespace demo
