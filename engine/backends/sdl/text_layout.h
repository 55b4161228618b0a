#pragma once
// Text for the UI: FriBidi orders mixed left-to-right and right-to-left runs, HarfBuzz shapes each
// run (Arabic letters join), FreeType rasterises glyphs into a CPU atlas the renderer uploads.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

struct LaidGlyph {
  int font = 0;            // index into the font set
  uint32_t glyph = 0;      // glyph index in that font
  uint32_t cluster = 0;    // index of the first source character (code point) it came from
  float x = 0, y = 0;      // pen position in pixels, left to right, baseline at y = 0
  float advance = 0;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;  // in visual order, left to right
  float width = 0;                // pixels
  float ascent = 0, descent = 0;  // pixels above / below the baseline
};

// One glyph's place in the atlas.
struct AtlasGlyph {
  int x = 0, y = 0, w = 0, h = 0;  // pixel rectangle in the atlas
  int bearing_x = 0, bearing_y = 0;
};

class FontSet {
 public:
  // Opens the shipped Latin and Arabic fonts (content/fonts, else Debian's DejaVu and Noto).
  static std::unique_ptr<FontSet> open(const std::string& content_dir, std::string& error);
  ~FontSet();

  // Lays out one line at `pixel_size`. With `rtl` the paragraph runs right to left.
  TextLayout layout(std::string_view utf8, int pixel_size, bool rtl);
  // Rasterises (once) and returns the glyph's atlas place; `dirty()` tells the renderer to re-upload.
  const AtlasGlyph& glyph(int font, uint32_t glyph, int pixel_size);
  const std::vector<uint8_t>& atlas_pixels() const { return atlas_; }  // one byte of coverage a pixel
  int atlas_size() const { return atlas_size_; }
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }
  size_t font_count() const;

 private:
  FontSet() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<uint8_t> atlas_;
  int atlas_size_ = 1024;
  int pen_x_ = 1, pen_y_ = 1, row_h_ = 0;
  bool dirty_ = true;
  std::map<std::tuple<int, uint32_t, int>, AtlasGlyph> cache_;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string utf8_to_u32(std::string_view utf8);

}  // namespace sl
