// Glyph order and joining of laid-out text (no window needed).
#include <gtest/gtest.h>

#include "engine/backends/sdl/text_layout.h"

namespace sl {
namespace {

std::vector<uint32_t> clusters(const TextLayout& l) {
  std::vector<uint32_t> c;
  for (auto& g : l.glyphs) c.push_back(g.cluster);
  return c;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    fonts = FontSet::open("/nonexistent", err);
    ASSERT_TRUE(fonts) << err;
  }
  std::unique_ptr<FontSet> fonts;
};

TEST_F(TextLayoutTest, VisualOrderOfEnglishArabicAndMixedLines) {
  struct Case {
    const char* text;
    bool rtl;
    std::vector<uint32_t> clusters;  // source characters left to right on screen
  };
  // "شمس" (sun) = 3 letters with no ligature; "Bob" = 3 letters.
  const std::vector<Case> cases = {
      {"Hello", false, {0, 1, 2, 3, 4}},
      {"\xd8\xb4\xd9\x85\xd8\xb3", true, {2, 1, 0}},
      {"\xd8\xb4\xd9\x85\xd8\xb3", false, {2, 1, 0}},
      // Right-to-left paragraph: the Arabic word is read first, so it sits at the right.
      {"\xd8\xb4\xd9\x85\xd8\xb3 Bob", true, {4, 5, 6, 3, 2, 1, 0}},
      // Left-to-right paragraph: Bob first, then the Arabic word reversed in place.
      {"Bob \xd8\xb4\xd9\x85\xd8\xb3", false, {0, 1, 2, 3, 6, 5, 4}},
      {"Level 12", true, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  // A lam followed by alef becomes one ligature glyph covering both letters.
  EXPECT_EQ(clusters(fonts->layout("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", 24, true)), (std::vector<uint32_t>{3, 1, 0}));
  for (auto& c : cases) {
    TextLayout l = fonts->layout(c.text, 24, c.rtl);
    std::vector<uint32_t> got = clusters(l);
    EXPECT_EQ(got, c.clusters) << c.text << " rtl=" << c.rtl;
    float last = -1;
    for (auto& g : l.glyphs) {
      EXPECT_GE(g.x, last);
      last = g.x;
    }
    EXPECT_GT(l.width, 0);
  }
}

TEST_F(TextLayoutTest, ArabicLettersJoin) {
  // The same letter takes different shapes alone, at the start and at the end of a word.
  TextLayout alone = fonts->layout("\xd8\xb3", 24, true);
  TextLayout pair = fonts->layout("\xd8\xb3\xd8\xb3", 24, true);
  ASSERT_EQ(alone.glyphs.size(), 1u);
  ASSERT_EQ(pair.glyphs.size(), 2u);
  EXPECT_NE(pair.glyphs[0].glyph, pair.glyphs[1].glyph);
  EXPECT_NE(pair.glyphs[0].glyph, alone.glyphs[0].glyph);
  EXPECT_NE(pair.glyphs[1].glyph, alone.glyphs[0].glyph);
}

TEST_F(TextLayoutTest, MalformedUtf8AndAtlas) {
  EXPECT_EQ(utf8_to_u32("a\xff" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
  EXPECT_EQ(utf8_to_u32("\xe2\x82"), (std::u32string{0xFFFD, 0xFFFD}));
  TextLayout l = fonts->layout("Ag", 32, false);
  ASSERT_EQ(l.glyphs.size(), 2u);
  const AtlasGlyph& a = fonts->glyph(l.glyphs[0].font, l.glyphs[0].glyph, 32);
  EXPECT_GT(a.w, 5);
  EXPECT_GT(a.h, 5);
  int lit = 0;
  for (int y = a.y; y < a.y + a.h; ++y)
    for (int x = a.x; x < a.x + a.w; ++x) lit += fonts->atlas_pixels()[size_t(y * fonts->atlas_size() + x)] > 128;
  EXPECT_GT(lit, 10);
  EXPECT_TRUE(fonts->layout("", 20, false).glyphs.empty());
}

}  // namespace
}  // namespace sl
