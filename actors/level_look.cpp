/*
 * Checks the stored look when the component awakes and copies it over the world's render settings
 * only if it passes.
 */
#include "actors/level_look.h"

#include <cmath>

#include "engine/core/log.h"

SL_REGISTER(level_look)

void level_look::reflect(sl::TypeBuilder<level_look>& t) { t.field("render_settings", &level_look::render_settings); }

void level_look::awake() { apply(); }

bool level_look::apply() {
  const sl::RenderSettingsValues& v = render_settings;
  const char* wrong = nullptr;
  // The tests are written as negated conditions so that a NaN fails them too, including in the
  // fog_end comparison. Only the first problem found is reported.
  if (!(std::isfinite(v.fog_density) && v.fog_density >= 0)) wrong = "fog_density: must be a number not below 0";
  else if (v.fog_mode == sl::FogMode::linear && !(v.fog_end > v.fog_start)) wrong = "fog_end: must be beyond fog_start for linear fog";
  else if (!(std::isfinite(v.ambient_intensity) && v.ambient_intensity >= 0)) wrong = "ambient_intensity: must be a number not below 0";
  if (wrong) {
    sl::log::errorf("{}: level_look.render_settings.{}", world().path_of(object()), wrong);
    return false;
  }
  sl::RenderSettings* rs = world().service<sl::RenderSettings>();
  if (!rs) return false;
  // The cast limits the assignment to the plain values the service inherits.
  static_cast<sl::RenderSettingsValues&>(*rs) = v;
  return true;
}
