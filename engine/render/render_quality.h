#pragma once
// How much the GPU side spends on a frame. Low: no shadows, no edge smoothing; medium: a soft
// shadow map; high: a finer shadow map filtered over more samples and 4x multisampling (or a
// smoothing pass where multisampling cannot be had).
// Chosen on the first windowed start from a measured frame time and kept under the settings key
// "quality"; --quality overrides it.
#include <optional>
#include <string_view>

namespace sl {

enum class RenderQuality { low, medium, high };

// "low", "medium", "high"; nullopt for anything else.
std::optional<RenderQuality> parse_render_quality(std::string_view text);
const char* render_quality_name(RenderQuality q);

}  // namespace sl
