/*
 * Loads small scenes into a TestWorld and reads the world's RenderSettings service afterwards, to
 * check what a scene's settings section applies, what falls back to RenderSettingsValues, and what
 * bad sections report. The service pointer is fetched once per world and read again after later
 * loads, so a load has to change that same object. The fog curve is tested by writing the fields
 * directly, without a scene.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/render/render_settings.h"
#include "support/test_world.h"

namespace sl::test {

TEST(RenderSettingsSection, AppliesThenResetsWhenASceneLacksIt) {
  TestWorld w;
  auto* rs = w->service<RenderSettings>();
  ASSERT_NE(rs, nullptr);
  w.load("render_fog");
  EXPECT_TRUE(rs->fog);
  EXPECT_FLOAT_EQ(rs->fog_density, 0.05f);
  EXPECT_EQ(rs->fog_mode, FogMode::exponential_squared);
  EXPECT_FLOAT_EQ(rs->ambient_intensity, 0.8f);
  EXPECT_EQ(rs->ambient_light, (Color{0.3f, 0.3f, 0.4f, 1}));
  EXPECT_EQ(rs->sky_top, (Color{0, 0, 1, 1}));
  ASSERT_TRUE(rs->skybox);
  EXPECT_EQ(rs->skybox.name, "render_red");
  EXPECT_EQ(rs->sky_horizon, RenderSettingsValues{}.sky_horizon) << "keys left out take defaults";

  // Nothing from the fog scene may carry over: each value checked below was set to something else,
  // or was on, after the first load.
  w.load("render_plain");
  const RenderSettingsValues defaults;
  EXPECT_FALSE(rs->fog);
  EXPECT_FLOAT_EQ(rs->fog_density, defaults.fog_density);
  EXPECT_EQ(rs->fog_mode, defaults.fog_mode);
  EXPECT_FALSE(rs->skybox);
  EXPECT_EQ(rs->sky_top, defaults.sky_top);
}

TEST(RenderSettingsSection, RunTimeChangesShowInTheDump) {
  TestWorld w;
  w.load("render_fog");
  auto* rs = w->service<RenderSettings>();
  rs->fog_density = 0.2f;
  rs->fog_mode = FogMode::linear;
  const Json d = rs->dump();
  // 0.2f widened to double is about 0.200000003, which is not equal to 0.2, so the dump has to
  // give the short decimal value.
  EXPECT_EQ(d["fog_density"], Json(0.2));
  EXPECT_EQ(d["fog_mode"], "linear");
  EXPECT_EQ(d["skybox"], "render_red");
  EXPECT_EQ(d["fog"], true);
}

TEST(RenderSettingsSection, BadSectionsNameTheKey) {
  struct Case {
    const char* scene;
    std::vector<const char*> expect;
  } cases[] = {
      {"render_bad_settings", {"render_settings", "fog_density"}},
      {"render_bad_fog_mode", {"render_settings", "fog_mode", "misty"}},
  };
  for (const Case& c : cases) {
    TestWorld w;
    auto errors = w->check_scene(c.scene);
    ASSERT_FALSE(errors.empty()) << c.scene;
    std::string all;
    // The messages are joined, so the expected words may be spread over several errors.
    for (auto& e : errors) all += e + "\n";
    EXPECT_NE(all.find(std::string("scenes/") + c.scene + ".json"), std::string::npos) << all;
    for (const char* e : c.expect) EXPECT_NE(all.find(e), std::string::npos) << e << " in " << all;
  }
}

TEST(RenderSettingsFog, FactorByMode) {
  TestWorld w;
  auto* rs = w->service<RenderSettings>();
  struct Case {
    bool fog;
    FogMode mode;
    float distance, want;
  } cases[] = {
      {false, FogMode::exponential, 100, 0},
      {true, FogMode::exponential, 100, 1 - std::exp(-1.0f)},
      {true, FogMode::exponential_squared, 100, 1 - std::exp(-1.0f)},
      {true, FogMode::exponential_squared, 50, 1 - std::exp(-0.25f)},
      {true, FogMode::linear, 150, 0.5f},
      {true, FogMode::linear, 500, 1},
      {true, FogMode::exponential, -5, 0},
  };
  // Density 0.01 at distance 100 gives 1, so both exponential modes want 1 - e^-1; at 50 the
  // squared mode gives 0.5 * 0.5 = 0.25. Linear fog gives 150 / 300 = 0.5 and stops at 1 beyond
  // the end.
  rs->fog_density = 0.01f;
  rs->fog_start = 0;
  rs->fog_end = 300;
  for (const Case& c : cases) {
    rs->fog = c.fog;
    rs->fog_mode = c.mode;
    EXPECT_NEAR(rs->fog_factor(c.distance), c.want, 1e-5f) << int(c.mode) << " at " << c.distance;
  }
}

}  // namespace sl::test

#include "engine/render/render_settings_override.h"

namespace sl::test {

TEST(RenderSettingsOverride, ALevelSetsItsOwnLookWhenItStartsAndTheNextSceneResetsIt) {
  TestWorld w;
  auto* rs = w->service<RenderSettings>();
  w.load("render_level_look");
  EXPECT_FALSE(rs->fog);
  EXPECT_FLOAT_EQ(rs->ambient_intensity, 0.5f);
  // Activation alone must apply the look: no step runs before the checks.
  w->find_path("Level2")->set_active(true);
  EXPECT_TRUE(rs->fog);
  EXPECT_FLOAT_EQ(rs->fog_density, 0.02f);
  EXPECT_EQ(rs->fog_color, (Color{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1}));
  EXPECT_FLOAT_EQ(rs->ambient_intensity, RenderSettingsValues{}.ambient_intensity) << "keys left out take defaults";
  w.load("render_plain");
  EXPECT_FALSE(rs->fog);
}

}  // namespace sl::test
