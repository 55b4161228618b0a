#pragma once
// Lets a panel template's buttons reach the HUD: a template's references stay inside the template,
// so its buttons call send(message) here and the message goes to the object tagged `tag`.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class hud_relay : public sl::Behaviour {
  SL_COMPONENT(hud_relay, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<hud_relay>& t);
  bool wants_frame_hooks() const override { return false; }

  std::string tag = "ingamegui";

  // Sends `message` (no argument) to the tagged object; an error names the message when nobody takes it.
  void send(const std::string& message);
  // The same with an int argument after a ':' ("yes_or_no:1").
  void send_int(const std::string& message_and_value);
};
