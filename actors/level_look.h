#pragma once
// The look of one level, carried by its environment: fog, ambient light and sky, in the keys of a
// scene's "render_settings" section. The environment's own directional light sits beside it in
// the template. When the mission starter clones the environment, this record replaces the
// scene's look, so every level keeps its place's light however the gameplay scene is set.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/render/render_settings.h"

class level_look : public sl::Behaviour {
  SL_COMPONENT(level_look, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<level_look>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::RenderSettingsValues render_settings;

  // Applied on creation, before the first frame is drawn with the scene's own look.
  void awake() override;
  // Puts this record's look on the world; false (and an error naming the object) for a look the
  // renderer cannot draw, which leaves the current look as it is.
  bool apply();
};
