#pragma once
// Small value types shared by the UI components: rectangles and enums written by name in files.
#include <array>
#include <fmt/format.h>
#include <string>

#include "engine/core/math.h"
#include "engine/core/named_enum.h"
#include "engine/core/reflect.h"

namespace sl {

// An axis-aligned rectangle: x, y is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside.
  bool contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

enum class ImageType { simple, sliced, filled };
enum class FillMethod { horizontal, vertical, radial_360 };
enum class TextAnchor { upper_left, upper_center, upper_right, middle_left, middle_center, middle_right, lower_left, lower_center, lower_right };
enum class SliderDirection { left_to_right, right_to_left, bottom_to_top, top_to_bottom };
enum class ScrollMovement { unrestricted, clamped };

// Enums are written by name ("sliced"); a number in range is accepted too.
SL_NAMED_ENUM_CODEC(ImageType, "simple", "sliced", "filled")
SL_NAMED_ENUM_CODEC(FillMethod, "horizontal", "vertical", "radial_360")
SL_NAMED_ENUM_CODEC(TextAnchor, "upper_left", "upper_center", "upper_right", "middle_left", "middle_center", "middle_right",
                    "lower_left", "lower_center", "lower_right")
SL_NAMED_ENUM_CODEC(SliderDirection, "left_to_right", "right_to_left", "bottom_to_top", "top_to_bottom")
SL_NAMED_ENUM_CODEC(ScrollMovement, "unrestricted", "clamped")

}  // namespace sl
