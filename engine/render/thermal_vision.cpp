/*
 * Registers the component and binds its colours and hot threshold by name for reflection, limiting
 * the threshold to 0 to 1.
 */
#include "engine/render/thermal_vision.h"

#include "engine/core/reflect_codecs.h"

namespace sl {

SL_REGISTER(ThermalVision)

void ThermalVision::reflect(TypeBuilder<ThermalVision>& t) {
  t.field("cold_color", &ThermalVision::cold_color);
  t.field("cool_color", &ThermalVision::cool_color);
  t.field("hot_color", &ThermalVision::hot_color);
  t.field("hot_threshold", &ThermalVision::hot_threshold).range(0, 1);
}

}  // namespace sl
