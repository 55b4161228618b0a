#pragma once
// Which drawing quality a run uses. --quality wins; else the value stored under the settings
// key "quality"; else a windowed start that may measure (not headless, not offscreen, no --fps)
// times a few full-screen fills, picks from that and stores it; else medium. Runs that never
// measure store nothing, so their dumps repeat.
#include <functional>
#include <string>

#include "engine/render/render_quality.h"

namespace sl {

class GlRenderer;
class SettingsStore;

inline constexpr const char* k_quality_key = "quality";

// What a dressed level's frame costs in full-screen fills (render_bench's BM_Level5, the wide
// view, which costs more than the zoomed one), with a little room: high multisamples at about
// 10, medium with its shadows about 3.
inline constexpr double k_high_frame_fills = 12;
inline constexpr double k_medium_frame_fills = 4.5;

// Milliseconds of one full-screen fill -> quality: high when its frame fits 60 fps, medium
// when its frame fits 30 fps, else low.
RenderQuality quality_for_fill_ms(double fill_ms);

// `forced` is --quality's text ("" when not given); `measure` times one fill in milliseconds.
RenderQuality choose_quality(const std::string& forced, SettingsStore& settings, bool may_measure,
                             const std::function<double()>& measure);

// Times `fills` screen-filling quads lit like the ground, drawn into the back buffer (the next
// frame clears it), as milliseconds per fill.
double measure_fill_ms(GlRenderer& renderer, int width, int height, int fills = 12);

}  // namespace sl
