#pragma once
// How much the GPU side spends on a frame. Low: no shadows, no multisampling; medium: a soft
// shadow map and 4x multisampling; high: a finer, wider shadow map filtered over more samples.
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
