// Pictures of small fixture scenes drawn offscreen, checked pixel by pixel.
#include <gtest/gtest.h>

#include "engine/backends/sdl/gl_renderer.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/render/camera.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

constexpr int k_w = 320, k_h = 180;

class GlRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WindowConfig cfg;
    cfg.width = k_w;
    cfg.height = k_h;
    cfg.offscreen = true;
    std::string err;
    window_ = SdlWindow::open(cfg, err).release();
    if (window_) renderer_ = GlRenderer::create(window_->is_gles(), SCOPELINE_TEST_FIXTURES, err).release();
    error_ = err;
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(window_ && renderer_) << error_; }

  // Loads a fixture scene, runs a frame and draws it.
  void draw(TestWorld& w, const std::string& scene) {
    w->set_screen_size(window_->drawable_width(), window_->drawable_height());
    w.load(scene);
    w.step(1);
    renderer_->render(*w, window_->drawable_width(), window_->drawable_height());
    pixels_ = window_->read_pixels();
  }
  // Pixel at x, y with the origin at the bottom left, as the game counts.
  std::array<int, 3> at(int x, int y) const {
    size_t i = (size_t(y) * size_t(window_->drawable_width()) + size_t(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  // Centre of the pixels of one pure colour channel (r, g or b), or {-1, -1}.
  Vec2 centroid(int channel) const {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < window_->drawable_height(); ++y)
      for (int x = 0; x < window_->drawable_width(); ++x) {
        auto p = at(x, y);
        if (p[size_t(channel)] > 200 && p[size_t((channel + 1) % 3)] < 60 && p[size_t((channel + 2) % 3)] < 60) {
          sx += x;
          sy += y;
          ++n;
        }
      }
    return n ? Vec2(float(sx / n), float(sy / n)) : Vec2(-1, -1);
  }

  static SdlWindow* window_;
  static GlRenderer* renderer_;
  static std::string error_;
  std::vector<unsigned char> pixels_;
};
SdlWindow* GlRendererTest::window_ = nullptr;
GlRenderer* GlRendererTest::renderer_ = nullptr;
std::string GlRendererTest::error_;

TEST_F(GlRendererTest, AxesLandWhereTheCameraMathSays) {
  TestWorld w;
  Camera* cam = nullptr;
  draw(w, "gl_axes");
  cam = Camera::main(*w);
  ASSERT_TRUE(cam);
  Vec2 red = centroid(0), green = centroid(1);
  // +X draws right of centre, +Y above it.
  EXPECT_GT(red.x, k_w * 0.6f);
  EXPECT_NEAR(red.y, k_h / 2.0f, 3);
  EXPECT_GT(green.y, k_h * 0.6f);
  EXPECT_NEAR(green.x, k_w / 2.0f, 3);
  // Where world_to_screen_point says each object is, that is where it was drawn.
  Vec3 r = cam->world_to_screen_point(w->find("Right")->transform().position());
  Vec3 g = cam->world_to_screen_point(w->find("Up")->transform().position());
  EXPECT_NEAR(red.x, r.x, 2);
  EXPECT_NEAR(red.y, r.y, 2);
  EXPECT_NEAR(green.x, g.x, 2);
  EXPECT_NEAR(green.y, g.y, 2);
  // Layer 9 is drawn while the mask takes it, and hidden once it does not.
  EXPECT_GE(centroid(2).x, 0);
  cam->culling_mask = ~(1 << 9);
  renderer_->render(*w, k_w, k_h);
  pixels_ = window_->read_pixels();
  EXPECT_LT(centroid(2).x, 0);
  EXPECT_GE(centroid(0).x, 0);
}

TEST_F(GlRendererTest, SecondCameraDrawsInItsViewport) {
  TestWorld w;
  draw(w, "gl_viewport");
  // The inset covers the top-right quarter and nothing else.
  EXPECT_EQ(at(k_w - 5, k_h - 5)[0], 255);
  EXPECT_EQ(at(k_w * 3 / 4 + 3, k_h * 3 / 4 + 3)[0], 255);
  EXPECT_EQ(at(k_w * 3 / 4 - 3, k_h * 3 / 4 + 3)[0], 0);
  EXPECT_EQ(at(k_w * 3 / 4 + 3, k_h * 3 / 4 - 3)[0], 0);
  EXPECT_EQ(at(5, 5)[0], 0);
}

TEST_F(GlRendererTest, HalfFilledImageCoversHalfItsRectangle) {
  TestWorld w;
  draw(w, "gl_fill");
  // The bar is 200x40 canvas units on a 320x180 reference at 320x180: centred, from x 60 to 260.
  int lit = 0;
  int row = k_h / 2;
  for (int x = 0; x < k_w; ++x) lit += at(x, row)[0] > 128;
  EXPECT_NEAR(lit, 100, 2);
  EXPECT_GT(at(61, row)[0], 128);
  EXPECT_GT(at(158, row)[0], 128);
  EXPECT_LT(at(162, row)[0], 128);
}

}  // namespace
}  // namespace sl::test
