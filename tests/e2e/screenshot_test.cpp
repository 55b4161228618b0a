// The sandbox drawn by scopeline: offscreen with no display, and in an X window under Xvfb when
// it is installed; a fixed --fps steps both runs through the same frames, so the pictures match.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/run_program.h"

namespace sl::test {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
};

Picture load_png(const std::string& path) {
  Picture p;
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return p;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(s);
  if (!c) return p;
  p.w = c->w;
  p.h = c->h;
  for (int y = 0; y < c->h; ++y) {
    auto* row = static_cast<uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch);
    p.rgb.insert(p.rgb.end(), row, row + size_t(c->w) * 3);
  }
  SDL_FreeSurface(c);
  return p;
}

// Average colour of a block, for coarse checks of what is where.
std::array<int, 3> block(const Picture& p, int x0, int y0, int x1, int y1) {
  long sum[3] = {0, 0, 0};
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      for (int c = 0; c < 3; ++c) sum[c] += p.rgb[(size_t(y) * size_t(p.w) + size_t(x)) * 3 + size_t(c)];
      ++n;
    }
  return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

std::vector<std::string> sandbox_args(const TempDir& dir, const std::string& shot) {
  return {"--scene", "sandbox", "--fps", "60", "--frames", "60", "--seed", "5", "--size", "640x360", "--data-dir", dir / "data", "--screenshot", dir / shot};
}

TEST(Screenshot, OffscreenSandboxShowsSkyGroundAndUi) {
  TempDir dir;
  ProgramResult r = run_scopeline(sandbox_args(dir, "off.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  Picture p = load_png(dir / "off.png");
  ASSERT_EQ(p.w, 640);
  ASSERT_EQ(p.h, 360);
  // PNG rows run top down: sky above, green ground below, the blue button at the bottom right.
  auto sky = block(p, 300, 5, 340, 20);
  auto ground = block(p, 280, 320, 360, 340);
  auto button = block(p, 560, 320, 600, 335);
  EXPECT_GT(sky[2], sky[0]) << "sky should be blue";
  EXPECT_GT(ground[1], ground[2]) << "ground should be green";
  EXPECT_GT(button[2], 150) << "button should be blue";
}

TEST(Screenshot, WindowUnderXvfbMatchesOffscreen) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  ProgramResult off = run_scopeline(sandbox_args(dir, "off.png"));
  ASSERT_EQ(off.status, 0) << off.err;
  std::string cmd = std::string("xvfb-run -a -s '-screen 0 1280x720x24' ") + SCOPELINE_BINARY;
  for (auto& a : sandbox_args(dir, "x.png")) cmd += " '" + a + "'";
  cmd += " >/dev/null 2>&1";
  // xvfb-run -a can lose the race for a display number to another X server starting at the
  // same moment; try a few times before calling it a failure.
  int status = -1;
  for (int attempt = 0; attempt < 3 && status != 0; ++attempt) status = std::system(cmd.c_str());
  ASSERT_EQ(status, 0);
  Picture a = load_png(dir / "off.png"), b = load_png(dir / "x.png");
  ASSERT_EQ(a.w, b.w);
  ASSERT_EQ(a.h, b.h);
  long diff = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) diff += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  double mean = double(diff) / double(a.rgb.size());
  EXPECT_LT(mean, 2.0) << "mean channel difference";
}

}  // namespace
}  // namespace sl::test
