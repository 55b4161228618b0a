#pragma once
// A legacy screen image: placed by its object's world x, y as viewport fractions (0..1 of the
// screen), then offset and sized in pixels by pixel_inset. Not part of any canvas.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui_types.h"

namespace sl {

class GUITexture : public Component {
  SL_COMPONENT(GUITexture, Component)

 public:
  static void reflect(TypeBuilder<GUITexture>& t);

  std::string texture;   // texture name; "" draws a plain rectangle of `color`
  Color color{0.5f, 0.5f, 0.5f, 0.5f};
  Vec4 pixel_inset{0};   // x, y offset from the object's screen point and w, h, pixels

  // Pixels, origin bottom left.
  Rect get_screen_rect() const;
  // Whether a pixel point is inside, for an active and enabled texture (edges inside).
  bool hit_test(const Vec2& screen_point) const;
  bool wants_frame_hooks() const override { return false; }
};

}  // namespace sl
