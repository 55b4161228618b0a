/*
 * Settles the render quality from a forced text, a stored setting or a timed measurement, in that
 * order. The timing draws lit full-screen quads through the renderer, and the cost of one is
 * scaled to a whole frame to pick a level.
 */
#include "engine/backends/sdl/quality_choice.h"

#include <epoxy/gl.h>

#include <chrono>

#include "engine/backends/sdl/gl_renderer.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/settings/settings_store.h"

namespace sl {

// At 1.5 ms a fill, high would need 18 ms, over its 16.7, while medium needs 6.75 ms of its 33.3,
// so medium is chosen.
RenderQuality quality_for_fill_ms(double fill_ms) {
  if (fill_ms * k_high_frame_fills <= 1000.0 / 60.0) return RenderQuality::high;
  if (fill_ms * k_medium_frame_fills <= 1000.0 / 30.0) return RenderQuality::medium;
  return RenderQuality::low;
}

RenderQuality choose_quality(const std::string& forced, SettingsStore& settings, bool may_measure,
                             const std::function<double()>& measure) {
  if (auto q = parse_render_quality(forced)) return *q;
  const std::string stored = settings.get_string(k_quality_key);
  if (auto q = parse_render_quality(stored)) return *q;
  if (!stored.empty()) log::warnf("settings: quality '{}' is not low, medium or high; measuring again", stored);
  // This fallback is not stored, so a later run can still measure.
  if (!may_measure) return RenderQuality::medium;
  const double ms = measure();
  const RenderQuality q = quality_for_fill_ms(ms);
  log::infof("quality {}: one full-screen fill took {:.2f} ms", render_quality_name(q), ms);
  settings.set_string(k_quality_key, render_quality_name(q));
  return q;
}

double measure_fill_ms(GlRenderer& renderer, int width, int height, int fills) {
  Material ground;
  ground.set_color({0.55f, 0.5f, 0.4f, 1});
  // One warm-up fill compiles whatever the driver compiles lazily.
  renderer.draw_full_screen(ground, width, height);
  // Waits out the warm-up so its work is not timed.
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < fills; ++i) renderer.draw_full_screen(ground, width, height);
  // Draw calls only queue work; without this wait the clock would miss the drawing itself.
  glFinish();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return ms / double(std::max(fills, 1));
}

}  // namespace sl
