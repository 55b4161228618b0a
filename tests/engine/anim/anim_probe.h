#pragma once
// A component with reflected number and colour fields for clips to drive.
#include "engine/core/reflect_codecs.h"

namespace sl::test {

class AnimProbe : public Component {
  SL_COMPONENT(AnimProbe, Component)

 public:
  static void reflect(TypeBuilder<AnimProbe>& t) {
    t.field("value", &AnimProbe::value);
    t.field("count", &AnimProbe::count);
    t.field("tint", &AnimProbe::tint);
    t.field("label", &AnimProbe::label);
  }
  float value = -1;
  int count = -1;
  Color tint;
  std::string label;
};

}  // namespace sl::test
