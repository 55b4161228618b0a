#pragma once
// Lights for the lit shaders. A directional light shines along its object's +Z; a spot light
// along +Z within spot_angle; point and spot lights fade out at range.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/named_enum.h"

namespace sl {

enum class LightType { directional, point, spot };
SL_NAMED_ENUM_CODEC(LightType, "directional", "point", "spot")
enum class LightShadows { none, hard, soft };
SL_NAMED_ENUM_CODEC(LightShadows, "none", "hard", "soft")

class Light : public Component {
  SL_COMPONENT(Light, Component)

 public:
  static void reflect(TypeBuilder<Light>& t);
  bool wants_frame_hooks() const override { return false; }

  LightType light_type = LightType::directional;  // "type" in files (type() is the component type)
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;        // metres, point and spot
  float spot_angle = 30;   // full cone angle, degrees
  // The first enabled directional light with shadows casts the scene's one shadow map: "hard"
  // takes one sample, "soft" filters (PCF). Quality "low" draws none.
  LightShadows shadows = LightShadows::none;
  float shadow_strength = 0.75f;  // 0..1: how much of this light a shadow takes away
  float shadow_bias = 0.05f;      // metres the test moves toward the light, against acne

  // The direction the light travels (its object's +Z).
  Vec3 direction() const;
  // Every enabled light on an active object, in creation order.
  static std::vector<Light*> all(World& world);
};

}  // namespace sl
