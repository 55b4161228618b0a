/*
 * Maps a light component's settings to the keys they have in files and gathers a world's enabled
 * lights. Direction is worked out from the object's transform on each call, so turning the object
 * turns the light.
 */
#include "engine/render/light.h"
#include "engine/core/reflect_codecs.h"

namespace sl {

SL_REGISTER(Light)

void Light::reflect(TypeBuilder<Light>& t) {
  t.field("type", &Light::light_type);
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("range", &Light::range);
  t.field("spot_angle", &Light::spot_angle);
  t.field("shadows", &Light::shadows);
  t.field("shadow_strength", &Light::shadow_strength).range(0, 1);
  t.field("shadow_bias", &Light::shadow_bias).range(0, 10);
}

Vec3 Light::direction() const { return transform().forward(); }

std::vector<Light*> Light::all(World& world) {
  std::vector<Light*> out;
  for (Light* l : world.find_components<Light>())
    if (l->enabled()) out.push_back(l);
  return out;
}

}  // namespace sl
