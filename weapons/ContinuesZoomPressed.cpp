/*
 * Turns a press of the zoom button or of its key into a zoom or unzoom call on the mission
 * controller. Both ways in end in the same toggle, which keeps the current side in zoomIn. The
 * controller is looked up by tag at start, and a press that finds none looks for it again, so one
 * that appears later is picked up.
 */
#include "weapons/ContinuesZoomPressed.h"

#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"
#include "mission/AMBGameController.h"

SL_REGISTER(ContinuesZoomPressed)

void ContinuesZoomPressed::reflect(sl::TypeBuilder<ContinuesZoomPressed>& t) {
  t.field("gameControllerScript", &ContinuesZoomPressed::gameControllerScript);
  t.field("zoomIn", &ContinuesZoomPressed::zoomIn);
  t.message("IsPressed", &ContinuesZoomPressed::IsPressed);
}

void ContinuesZoomPressed::find_controller() {
  // Without a tagged object the reference stays as it was.
  if (sl::SceneObject* env = find_with_tag(tags::env)) gameControllerScript = env->get_component<Ambush::AMBGameController>();
}

void ContinuesZoomPressed::start() {
  // A controller assigned in the scene takes precedence over the lookup.
  if (!gameControllerScript) find_controller();
}

void ContinuesZoomPressed::update() {
  // A scene without the HUD object, or whose HUD has no InGameGUI, lets the key through; only a
  // gui that says it is not playing holds it back.
  if (!input().get_key_down("Z")) return;
  // The key reaches past the pause and start panels that cover the button: only in play.
  if (sl::SceneObject* hud = find_with_tag(tags::ingamegui))
    if (InGameGUI* gui = hud->get_component<InGameGUI>(); gui && !gui->is_playing()) return;
  IsPressed();
}

void ContinuesZoomPressed::IsPressed() {
  zoomIn = !zoomIn;
  Ambush::AMBGameController* controller = gameControllerScript.get();
  if (!controller) {
    find_controller();
    return;
  }
  if (zoomIn) {
    controller->ZoomPressed();
    // Later: while the tutorial runs (tutorials::is_tut_running), the HUD's enable_shoot_tut().
  } else {
    controller->UnZoomPressed();
  }
}
