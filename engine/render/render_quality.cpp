#include "engine/render/render_quality.h"

namespace sl {

std::optional<RenderQuality> parse_render_quality(std::string_view text) {
  if (text == "low") return RenderQuality::low;
  if (text == "medium") return RenderQuality::medium;
  if (text == "high") return RenderQuality::high;
  return std::nullopt;
}

const char* render_quality_name(RenderQuality q) {
  switch (q) {
    case RenderQuality::low: return "low";
    case RenderQuality::high: return "high";
    case RenderQuality::medium: break;
  }
  return "medium";
}

}  // namespace sl
