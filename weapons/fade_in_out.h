#pragma once
// Brings up the golden bullet's trail on "fade_out": the trail's tint starts transparent and its
// alpha rises by 0.7 a second (scaled) until it is half opaque. The tint is the material's
// "_TintColor"; it is also written as the main colour, which is the one the renderer draws.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh_renderer.h"

class fade_in_out : public sl::Behaviour {
  SL_COMPONENT(fade_in_out, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<fade_in_out>& t);

  sl::Ref<sl::MeshRenderer> render_to_fade;
  bool is_fade_out = false;
  sl::Color start_color;
  sl::Color end_color;

  void update() override;
  void fade_out();
};
