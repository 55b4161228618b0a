#pragma once
// The look of one level inside a scene that serves several (fog, ambient light, sky, shadow
// distance): when enabled, writes its values over the scene's render settings. The scene's
// own "render_settings" section is the look until one is enabled; the last enabled one wins.
#include "engine/core/reflect.h"
#include "engine/render/render_settings.h"

namespace sl {

class RenderSettingsOverride : public Component {
  SL_COMPONENT(RenderSettingsOverride, Component)

 public:
  static void reflect(TypeBuilder<RenderSettingsOverride>& t);
  bool wants_frame_hooks() const override { return false; }
  void on_enable() override;

  // The same keys as a scene's "render_settings" section; keys not given keep their defaults.
  RenderSettingsValues values;
};

}  // namespace sl
