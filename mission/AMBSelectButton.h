#pragma once
// Gives a button the UI's selection when its panel is enabled (keys and pads start there).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBSelectButton : public sl::Behaviour {
  SL_COMPONENT(AMBSelectButton, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBSelectButton>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::SceneObject> selectedButton;

  void on_enable() override;
};

}  // namespace Ambush
