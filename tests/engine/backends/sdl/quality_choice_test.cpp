// The drawing quality: --quality, the stored choice, one measurement on a real first start.
#include <gtest/gtest.h>

#include "engine/backends/sdl/quality_choice.h"
#include "engine/settings/settings_store.h"

namespace sl::test {
namespace {

TEST(QualityChoice, OverrideThenStoredThenMeasuredOnceElseMedium) {
  struct Row {
    const char* forced;
    const char* stored;  // "" for none
    bool may_measure;
    double fill_ms;
    RenderQuality expected;
    const char* stored_after;
    int measured;
  } rows[] = {
      {"low", "high", true, 1.0, RenderQuality::low, "high", 0},         // --quality wins, stores nothing
      {"", "high", true, 100.0, RenderQuality::high, "high", 0},         // the stored choice, not measured again
      {"", "", false, 1.0, RenderQuality::medium, "", 0},                // headless, offscreen or --fps: medium, nothing stored
      {"", "", true, 1.0, RenderQuality::high, "high", 1},               // a fast first start
      {"", "", true, 5.0, RenderQuality::medium, "medium", 1},
      {"", "", true, 40.0, RenderQuality::low, "low", 1},                // a slow first start
      {"", "shiny", true, 40.0, RenderQuality::low, "low", 1},           // a damaged value is measured again
      {"", "shiny", false, 40.0, RenderQuality::medium, "shiny", 0},
  };
  for (const Row& r : rows) {
    auto settings = SettingsStore::open_in_memory();
    if (*r.stored) settings->set_string(k_quality_key, r.stored);
    int measured = 0;
    RenderQuality q = choose_quality(r.forced, *settings, r.may_measure, [&] {
      ++measured;
      return r.fill_ms;
    });
    SCOPED_TRACE(std::string(r.forced) + "/" + r.stored + "/" + std::to_string(r.fill_ms));
    EXPECT_EQ(q, r.expected);
    EXPECT_EQ(settings->get_string(k_quality_key), r.stored_after);
    EXPECT_EQ(measured, r.measured);
  }
}

}  // namespace
}  // namespace sl::test
