#pragma once
// The heat view of a camera: while enabled, what the camera draws is shown as heat, the cool
// scene in dark blues and greys by its brightness, and anything drawn with a bright emissive
// heat material glowing from orange to white. Place it on a camera (the scope camera of a night
// level) and switch it by enabling it; a disabled one costs nothing.
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace sl {

class ThermalVision : public Component {
  SL_COMPONENT(ThermalVision, Component)

 public:
  static void reflect(TypeBuilder<ThermalVision>& t);
  bool wants_frame_hooks() const override { return false; }

  Color cold_color{0.02f, 0.03f, 0.08f, 1};  // the darkest of the cool scene
  Color cool_color{0.25f, 0.32f, 0.45f, 1};  // the brightest of the cool scene
  Color hot_color{1.0f, 0.85f, 0.45f, 1};    // a heat material at full glow
  float hot_threshold = 0.85f;               // brightness from which a pixel counts as hot
};

}  // namespace sl
