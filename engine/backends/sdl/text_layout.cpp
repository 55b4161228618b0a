/*
 * Turns a UTF-8 line into positioned glyphs and keeps their bitmaps in one shared atlas. layout()
 * decodes the text, splits it into runs by direction and font, puts the runs in visual order and
 * shapes each one. Its font and glyph numbers, with the same pixel size, are then passed to
 * glyph(), which rasterises on first use and marks the atlas dirty. Both methods resize the same
 * faces through set_size(), so calls on one FontSet must not overlap across threads.
 */
#include "engine/backends/sdl/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>

namespace sl {

std::u32string utf8_to_u32(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = uint8_t(s[i]);
    // The lead byte gives the sequence length; 0 means it can't start one. For C3 A9, n is 2, and
    // 3 << 6 | 0x29 gives U+00E9.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + size_t(n) > s.size()) {
      out.push_back(0xFFFD);
      // Skipping a single byte lets decoding pick up at the next valid lead byte. A cut-off E2 82
      // at the end therefore gives two U+FFFD.
      ++i;
      continue;
    }
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      uint8_t cc = uint8_t(s[i + size_t(k)]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Surrogates and values above U+10FFFF aren't characters, even when their bytes are well
    // formed.
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(n);
  }
  return out;
}

struct FontSet::Impl {
  FT_Library ft = nullptr;
  struct Face {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    int size = 0;
  };
  std::vector<Face> faces;  // 0 = Latin and symbols, 1 = Arabic

  // HarfBuzz fonts hold a reference to their face and faces belong to the library, so they are
  // released in that order.
  ~Impl() {
    for (auto& f : faces) {
      if (f.hb) hb_font_destroy(f.hb);
      if (f.face) FT_Done_Face(f.face);
    }
    if (ft) FT_Done_FreeType(ft);
  }

  // The HarfBuzz font takes its scale from the face when created, so a new size needs a new one.
  // The first sizing also creates it, which is why layout() calls this before hb_shape.
  void set_size(Face& f, int px) {
    if (f.size == px) return;
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(px));
    if (f.hb) hb_font_destroy(f.hb);
    f.hb = hb_ft_font_create_referenced(f.face);
    f.size = px;
  }
};

namespace {
bool is_arabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}
}  // namespace

std::unique_ptr<FontSet> FontSet::open(const std::string& content_dir, std::string& error) {
  namespace fs = std::filesystem;
  std::unique_ptr<FontSet> set(new FontSet());
  set->impl_ = std::make_unique<Impl>();
  if (FT_Init_FreeType(&set->impl_->ft)) {
    error = "FreeType could not start";
    return nullptr;
  }
  // The order of the lists fixes the font numbers: layout() picks 0 or 1 expecting Latin, then
  // Arabic. Within a list, the first file that exists and that FreeType can open wins.
  const std::vector<std::vector<fs::path>> choices = {
      {fs::path(content_dir) / "fonts/latin.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      {fs::path(content_dir) / "fonts/arabic.ttf", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}};
  for (auto& list : choices) {
    Impl::Face face;
    for (auto& p : list) {
      if (!fs::is_regular_file(p)) continue;
      if (FT_New_Face(set->impl_->ft, p.string().c_str(), 0, &face.face) == 0) break;
      face.face = nullptr;
    }
    if (!face.face) {
      error = fmt::format("no font found (looked for {})", list.back().string());
      return nullptr;
    }
    set->impl_->faces.push_back(face);
  }
  set->atlas_.assign(size_t(set->atlas_size_) * size_t(set->atlas_size_), 0);
  return set;
}

// Defined here because destroying `impl_` needs the complete Impl type, which the header only
// declares.
FontSet::~FontSet() = default;

size_t FontSet::font_count() const { return impl_->faces.size(); }

TextLayout FontSet::layout(std::string_view utf8, int pixel_size, bool rtl) {
  TextLayout out;
  std::u32string text = utf8_to_u32(utf8);
  if (text.empty() || pixel_size <= 0) return out;
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  const FriBidiChar* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  FriBidiStrIndex len = FriBidiStrIndex(text.size());
  fribidi_get_bidi_types(chars, len, types.data());
  fribidi_get_bracket_types(chars, len, types.data(), brackets.data());
  FriBidiParType base = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  // FriBidi returns 0 on failure; the whole line then takes the paragraph's direction as a single
  // level.
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base, levels.data())) levels.assign(text.size(), rtl ? 1 : 0);

  // Runs of one level and one font, in logical order.
  struct Run {
    size_t start, end;
    int level, font;
  };
  std::vector<Run> runs;
  auto font_of = [&](size_t i) {
    if (is_arabic(text[i])) return 1;
    // Neutral characters inside Arabic text stay with it so the run shapes as one.
    if (i > 0 && (text[i] == U' ' || fribidi_get_bidi_type(text[i]) == FRIBIDI_TYPE_ON) && is_arabic(text[i - 1])) return 1;
    return 0;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    // A change of level or font starts a new run, as each run is shaped with one direction and one
    // face.
    int f = font_of(i);
    if (!runs.empty() && runs.back().level == levels[i] && runs.back().font == f) runs.back().end = i + 1;
    else runs.push_back({i, i + 1, levels[i], f});
  }
  // Visual order of runs: reverse every maximal sequence at level >= k, from the highest level down to 1.
  int max_level = 0, min_odd = 255;
  for (auto& r : runs) {
    max_level = std::max(max_level, r.level);
    if (r.level % 2) min_odd = std::min(min_odd, r.level);
  }
  // For runs A, B, C at levels 1, 2, 1, k = 2 reverses B alone, which changes nothing, and k = 1
  // reverses all three into C, B, A.
  for (int k = max_level; k >= min_odd && k >= 1; --k)
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < k) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= k) ++j;
      std::reverse(runs.begin() + long(i), runs.begin() + long(j));
      i = j;
    }

  float pen = 0;
  for (auto& r : runs) {
    Impl::Face& face = impl_->faces[size_t(r.font)];
    impl_->set_size(face, pixel_size);
    hb_buffer_t* buf = hb_buffer_create();
    // The full text is passed with the run's range, so HarfBuzz sees the neighbouring characters
    // when joining letters, and clusters index the whole line instead of the run.
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()), unsigned(r.start), int(r.end - r.start));
    hb_buffer_set_direction(buf, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Guessing fills in just what is unset, such as the script; the direction set above stays.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(face.hb, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    for (unsigned g = 0; g < n; ++g) {
      LaidGlyph lg;
      lg.font = r.font;
      lg.glyph = info[g].codepoint;
      lg.cluster = info[g].cluster;
      // HarfBuzz positions are in 1/64 pixel here: an offset of 96 is 1.5 pixels. Offsets move one
      // glyph, while advances move the pen for all that follow.
      lg.x = pen + float(pos[g].x_offset) / 64.0f;
      lg.y = float(pos[g].y_offset) / 64.0f;
      lg.advance = float(pos[g].x_advance) / 64.0f;
      pen += lg.advance;
      out.glyphs.push_back(lg);
    }
    hb_buffer_destroy(buf);
    out.ascent = std::max(out.ascent, float(face.face->size->metrics.ascender) / 64.0f);
    // FreeType's descender is negative below the baseline, so it is negated. The line takes the
    // largest value among the fonts it uses.
    out.descent = std::max(out.descent, -float(face.face->size->metrics.descender) / 64.0f);
  }
  out.width = pen;
  return out;
}

// The returned reference points into `cache_`, so it holds until a later call finds the atlas full
// and clears it. A glyph that can't be loaded is cached as an empty rectangle and not tried again.
const AtlasGlyph& FontSet::glyph(int font, uint32_t glyph_index, int pixel_size) {
  auto key = std::make_tuple(font, glyph_index, pixel_size);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  AtlasGlyph g;
  if (font >= 0 && size_t(font) < impl_->faces.size()) {
    Impl::Face& face = impl_->faces[size_t(font)];
    impl_->set_size(face, pixel_size);
    if (FT_Load_Glyph(face.face, glyph_index, FT_LOAD_DEFAULT) == 0 && FT_Render_Glyph(face.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      FT_Bitmap& bm = face.face->glyph->bitmap;
      int w = int(bm.width), h = int(bm.rows);
      // Glyphs fill rows from left to right. At pen_x_ 1000 a glyph 30 wide gives 1031, past 1024,
      // so it starts a new row below the tallest glyph of this one.
      if (pen_x_ + w + 1 >= atlas_size_) {
        pen_x_ = 1;
        pen_y_ += row_h_ + 1;
        row_h_ = 0;
      }
      if (pen_y_ + h + 1 >= atlas_size_) {
        // A full atlas starts over; glyphs are rasterised again as they are needed.
        std::fill(atlas_.begin(), atlas_.end(), 0);
        // Places handed out before this point no longer match the atlas and must be asked for
        // again.
        cache_.clear();
        pen_x_ = pen_y_ = 1;
        row_h_ = 0;
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          atlas_[size_t(pen_y_ + y) * size_t(atlas_size_) + size_t(pen_x_ + x)] = bm.buffer[y * bm.pitch + x];
      g = {pen_x_, pen_y_, w, h, face.face->glyph->bitmap_left, face.face->glyph->bitmap_top};
      // The extra pixel keeps neighbours from bleeding into each other when the atlas is sampled
      // with filtering.
      pen_x_ += w + 1;
      row_h_ = std::max(row_h_, h);
      dirty_ = true;
    }
  }
  return cache_[key] = g;
}

}  // namespace sl
