#pragma once
// The scope's zoom toggle button: each press turns the mission controller's scope on or off.
// The key Z presses it too.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {
class AMBGameController;
}

class ContinuesZoomPressed : public sl::Behaviour {
  SL_COMPONENT(ContinuesZoomPressed, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<ContinuesZoomPressed>& t);

  sl::Ref<Ambush::AMBGameController> gameControllerScript;
  bool zoomIn = false;

  void start() override;
  void update() override;

  // Toggles the scope; the zoom button's click, the key Z, the auto-shot and the HUD call it.
  void IsPressed();

 private:
  void find_controller();
};
