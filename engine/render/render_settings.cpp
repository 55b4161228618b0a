#include "engine/render/render_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

void RenderSettingsValues::reflect(StructBuilder<RenderSettingsValues>& b) {
  b.field("fog", &RenderSettingsValues::fog);
  b.field("fog_color", &RenderSettingsValues::fog_color);
  b.field("fog_density", &RenderSettingsValues::fog_density);
  b.field("fog_mode", &RenderSettingsValues::fog_mode);
  b.field("fog_start", &RenderSettingsValues::fog_start);
  b.field("fog_end", &RenderSettingsValues::fog_end);
  b.field("ambient_light", &RenderSettingsValues::ambient_light);
  b.field("ambient_intensity", &RenderSettingsValues::ambient_intensity);
  b.field("skybox", &RenderSettingsValues::skybox);
  b.field("sky_top", &RenderSettingsValues::sky_top);
  b.field("sky_horizon", &RenderSettingsValues::sky_horizon);
  b.field("sky_bottom", &RenderSettingsValues::sky_bottom);
  b.field("shadow_distance", &RenderSettingsValues::shadow_distance);
}

namespace {

// The section holds values and a material name, never object references.
class SectionContext final : public LoadContext {
 public:
  explicit SectionContext(World& w) : world_(w) {}
  SceneObject* resolve_object(std::string_view, std::string& error) override {
    error = "object references are not allowed in render_settings";
    return nullptr;
  }
  World& world() override { return world_; }

 private:
  World& world_;
};

}  // namespace

bool RenderSettings::parse(const Json& value, RenderSettingsValues& out, std::string& error) const {
  SectionContext ctx(world_);
  out = RenderSettingsValues{};
  if (!Codec<RenderSettingsValues>::load(out, value, ctx, error)) return false;
  if (out.fog_density < 0) {
    error = "fog_density: must not be negative";
    return false;
  }
  if (out.fog_mode == FogMode::linear && out.fog_end <= out.fog_start) {
    error = "fog_end: must be beyond fog_start for linear fog";
    return false;
  }
  return true;
}

void RenderSettings::check_section(const std::string&, const Json& value, std::vector<std::string>& errors) const {
  RenderSettingsValues v;
  std::string e;
  if (!parse(value, v, e)) errors.push_back(e);
}

void RenderSettings::apply_section(const std::string&, const Json& value) {
  RenderSettingsValues v;
  std::string e;
  // The section was checked before the scene started; a failure here means it changed on disk.
  if (!parse(value, v, e)) {
    log::errorf("render_settings: {}", e);
    v = RenderSettingsValues{};
  }
  static_cast<RenderSettingsValues&>(*this) = std::move(v);
}

void RenderSettings::reset_section(const std::string&) { static_cast<RenderSettingsValues&>(*this) = RenderSettingsValues{}; }

Json RenderSettings::dump() const { return Codec<RenderSettingsValues>::save(*this, NullSaveContext{}); }

float RenderSettings::fog_factor(float distance) const {
  if (!fog) return 0;
  distance = std::max(0.0f, distance);
  switch (fog_mode) {
    case FogMode::linear:
      return std::clamp((distance - fog_start) / std::max(1e-6f, fog_end - fog_start), 0.0f, 1.0f);
    case FogMode::exponential:
      return 1 - std::exp(-fog_density * distance);
    case FogMode::exponential_squared: {
      const float d = fog_density * distance;
      return 1 - std::exp(-d * d);
    }
  }
  return 0;
}

Color RenderSettings::sky_color(float up) const {
  up = std::clamp(up, -1.0f, 1.0f);
  return up >= 0 ? Color::lerp(sky_horizon, sky_top, up) : Color::lerp(sky_horizon, sky_bottom, -up);
}

}  // namespace sl
