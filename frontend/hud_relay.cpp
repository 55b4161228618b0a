/*
 * Forwards a button's message to the object that currently carries the configured tag. The target
 * is looked up at each call, so it may be replaced between two presses; when none is found the
 * message is logged and dropped.
 */
#include "frontend/hud_relay.h"

#include <charconv>

#include "engine/core/log.h"

SL_REGISTER(hud_relay)

void hud_relay::reflect(sl::TypeBuilder<hud_relay>& t) {
  t.field("tag", &hud_relay::tag);
  t.message("send", &hud_relay::send);
  t.message("send_int", &hud_relay::send_int);
}

void hud_relay::send(const std::string& message) {
  sl::SceneObject* target = find_with_tag(tag);
  if (!target) {
    sl::log::errorf("{}: no object tagged \"{}\" for \"{}\"", object().name(), tag, message);
    return;
  }
  world().send_message(*target, message, {}, sl::Receiver::required);
}

void hud_relay::send_int(const std::string& message_and_value) {
  // The last colon splits the text, so "a:b:3" sends message "a:b" with the value 3.
  const size_t colon = message_and_value.rfind(':');
  int value = 0;
  const char* first = message_and_value.data() + (colon == std::string::npos ? 0 : colon + 1);
  const char* last = message_and_value.data() + message_and_value.size();
  // The number has to run to the end of the text: "yes_or_no:1" gives 1, while "yes_or_no:1x"
  // stops at the x and is refused.
  if (colon == std::string::npos || std::from_chars(first, last, value).ptr != last) {
    sl::log::errorf("{}: send_int needs \"message:number\", not \"{}\"", object().name(), message_and_value);
    return;
  }
  sl::SceneObject* target = find_with_tag(tag);
  if (!target) {
    sl::log::errorf("{}: no object tagged \"{}\" for \"{}\"", object().name(), tag, message_and_value);
    return;
  }
  world().send_message(*target, message_and_value.substr(0, colon), value, sl::Receiver::required);
}
