/*
 * Finds the player's FPSInputController once at start, then forwards the button's held state to it
 * as shoot_pressed on every frame.
 */
#include "weapons/continous_clicked.h"

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/ui/selectables.h"
#include "mission/names.h"
#include "weapons/FPSInputController.h"

SL_REGISTER(continous_clicked)

void continous_clicked::reflect(sl::TypeBuilder<continous_clicked>& t) {
  t.field("input_controller", &continous_clicked::input_controller);
}

void continous_clicked::start() {
  // A controller already assigned through the reflected field wins over the tag search.
  if (input_controller) return;
  sl::SceneObject* player = find_with_tag(tags::Player);
  if (!player) {
    sl::log::info("Player object is not found");
    return;
  }
  input_controller = player->get_component<FPSInputController>();
}

void continous_clicked::update() {
  auto* button = get_component<sl::Button>();
  // Reads the held state rather than a click, so one long press makes a request per frame.
  if (!button || !button->is_pressed()) return;
  if (FPSInputController* in = input_controller.get()) in->shoot_pressed();
  else sl::log::info("FPSInputController is not found on the player");
}
