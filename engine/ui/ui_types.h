#pragma once
// Small value types shared by the UI components: rectangles and enums written by name in files.
#include <array>
#include <fmt/format.h>
#include <string>

#include "engine/core/math.h"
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

// Value names for an enum, in declaration order.
template <class E> struct UiEnumNames;
template <> struct UiEnumNames<ImageType> { static constexpr std::array<const char*, 3> names{"simple", "sliced", "filled"}; };
template <> struct UiEnumNames<FillMethod> { static constexpr std::array<const char*, 3> names{"horizontal", "vertical", "radial_360"}; };
template <> struct UiEnumNames<TextAnchor> {
  static constexpr std::array<const char*, 9> names{"upper_left", "upper_center", "upper_right", "middle_left", "middle_center",
                                                    "middle_right", "lower_left", "lower_center", "lower_right"};
};
template <> struct UiEnumNames<SliderDirection> {
  static constexpr std::array<const char*, 4> names{"left_to_right", "right_to_left", "bottom_to_top", "top_to_bottom"};
};
template <> struct UiEnumNames<ScrollMovement> { static constexpr std::array<const char*, 2> names{"unrestricted", "clamped"}; };

// Enums are written by name ("sliced"); a number in range is accepted too.
template <class E>
struct UiEnumCodec {
  static std::string choices() {
    std::string s;
    for (const char* n : UiEnumNames<E>::names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
  }
  static bool load(E& v, const Json& j, LoadContext&, std::string& err) {
    const auto& names = UiEnumNames<E>::names;
    if (j.is_string()) {
      for (size_t i = 0; i < names.size(); ++i)
        if (j.get<std::string>() == names[i]) {
          v = E(i);
          return true;
        }
      err = fmt::format("unknown value '{}' (one of {})", j.get<std::string>(), choices());
      return false;
    }
    if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() < (long long)names.size()) {
      v = E(j.get<int>());
      return true;
    }
    err = fmt::format("expected one of {}", choices());
    return false;
  }
  static Json save(const E& v, const SaveContext&) {
    size_t i = size_t(v);
    return i < UiEnumNames<E>::names.size() ? Json(UiEnumNames<E>::names[i]) : Json(int(i));
  }
};

template <> struct Codec<ImageType> : UiEnumCodec<ImageType> {};
template <> struct Codec<FillMethod> : UiEnumCodec<FillMethod> {};
template <> struct Codec<TextAnchor> : UiEnumCodec<TextAnchor> {};
template <> struct Codec<SliderDirection> : UiEnumCodec<SliderDirection> {};
template <> struct Codec<ScrollMovement> : UiEnumCodec<ScrollMovement> {};

}  // namespace sl
