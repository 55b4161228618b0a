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
      {"low", "high", true, 0.1, RenderQuality::low, "high", 0},         // --quality wins, stores nothing
      {"", "high", true, 100.0, RenderQuality::high, "high", 0},         // the stored choice, not measured again
      {"", "", false, 0.1, RenderQuality::medium, "", 0},                // headless, offscreen or --fps: medium, nothing stored
      {"", "", true, 0.1, RenderQuality::high, "high", 1},               // a fast first start
      {"", "", true, 2.0, RenderQuality::medium, "medium", 1},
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

// The machines the thresholds are for, at their measured fill times, and the edges between.
TEST(QualityChoice, FillTimePicksTheQualityWhoseFrameKeepsItsRate) {
  const double high_edge = 1000.0 / 60.0 / k_high_frame_fills, medium_edge = 1000.0 / 30.0 / k_medium_frame_fills;
  struct Row {
    double fill_ms;
    RenderQuality expected;
  } rows[] = {
      {0.05, RenderQuality::high},             // a phone's or desktop's GPU
      {1.5, RenderQuality::medium},            // the software renderer on many cores
      {6.2, RenderQuality::medium},            // the software renderer on two cores: medium runs above 30 fps
      {10.0, RenderQuality::low},              // a slower one
      {high_edge, RenderQuality::high},
      {high_edge * 1.01, RenderQuality::medium},
      {medium_edge, RenderQuality::medium},
      {medium_edge * 1.01, RenderQuality::low},
  };
  // The old, dearer fill unit's thresholds (six fills for high) would give high at 2.5 ms.
  EXPECT_EQ(quality_for_fill_ms(2.5), RenderQuality::medium);
  for (const Row& r : rows) EXPECT_EQ(quality_for_fill_ms(r.fill_ms), r.expected) << r.fill_ms << " ms";
}

}  // namespace
}  // namespace sl::test
