/*
 * Moves the UI selection to the chosen object on each enable, and leaves the selection alone when
 * none is set or the world has no event system.
 */
#include "mission/AMBSelectButton.h"

#include "engine/core/reflect_codecs.h"
#include "engine/ui/event_system.h"

SL_REGISTER_AS(Ambush::AMBSelectButton, AMBSelectButton)

namespace Ambush {

void AMBSelectButton::reflect(sl::TypeBuilder<AMBSelectButton>& t) {
  t.field("selectedButton", &AMBSelectButton::selectedButton);
}

void AMBSelectButton::on_enable() {
  if (!selectedButton) return;
  if (auto* events = world().service<sl::EventSystem>()) events->set_selected(selectedButton.get());
}

}  // namespace Ambush
