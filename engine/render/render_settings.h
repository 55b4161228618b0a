#pragma once
// Scene-wide look: fog, ambient light and sky. Read from a scene's "render_settings" section
// and put back to these defaults when a scene has none; change it at run time with
// world.service<sl::RenderSettings>()->fog_density = ...
#include "engine/core/reflect.h"
#include "engine/core/service.h"
#include "engine/render/material.h"
#include "engine/core/named_enum.h"

namespace sl {

enum class FogMode { linear, exponential, exponential_squared };
SL_NAMED_ENUM_CODEC(FogMode, "linear", "exponential", "exponential_squared")

struct RenderSettingsValues {
  static constexpr bool reflect_struct = true;
  static void reflect(StructBuilder<RenderSettingsValues>& b);

  bool fog = false;
  Color fog_color{0.5f, 0.5f, 0.5f, 1};
  float fog_density = 0.01f;    // exponential modes, per metre
  FogMode fog_mode = FogMode::exponential;
  float fog_start = 0;          // linear mode, metres from the camera
  float fog_end = 300;
  Color ambient_light{0.21f, 0.23f, 0.26f, 1};
  float ambient_intensity = 1;
  Asset<Material> skybox;       // null: cameras that clear to skybox draw the gradient below
  Color sky_top{0.35f, 0.55f, 0.85f, 1};
  Color sky_horizon{0.75f, 0.82f, 0.9f, 1};
  Color sky_bottom{0.4f, 0.38f, 0.35f, 1};
  float shadow_distance = 60;   // metres from the camera the shadow map covers, > 0
};

class RenderSettings final : public Service, public RenderSettingsValues {
 public:
  explicit RenderSettings(World& world) : world_(world) {}
  const char* name() const override { return "render_settings"; }
  std::vector<std::string> scene_sections() const override { return {"render_settings"}; }
  void check_section(const std::string& key, const Json& value, std::vector<std::string>& errors) const override;
  void apply_section(const std::string& key, const Json& value) override;
  void reset_section(const std::string& key) override;
  Json dump() const override;

  // Every camera of this World (templates and inactive ones too), by their objects' creation
  // order; kept by Camera so finding one never walks the scene.
  std::vector<Handle>& cameras() { return cameras_; }

  // Fog amount in 0..1 at a distance from the camera (0 when fog is off).
  float fog_factor(float distance) const;
  // The sky gradient for a view direction's height (-1 down .. 1 up).
  Color sky_color(float up) const;

 private:
  bool parse(const Json& value, RenderSettingsValues& out, std::string& error) const;
  World& world_;
  std::vector<Handle> cameras_;
};

}  // namespace sl
