#pragma once
// Draws the World's model with OpenGL ES 3.0 (or GL 3.3 core): every enabled camera in depth
// order, then the UI canvases on top.
#include <memory>
#include <string>

namespace sl {

class World;

class GlRenderer {
 public:
  // Needs a current GL context; null with `error` set when shaders do not build.
  static std::unique_ptr<GlRenderer> create(bool gles, std::string& error);
  ~GlRenderer();
  // Renders one frame into the default framebuffer of `width` x `height` pixels.
  void render(World& world, int width, int height);

  struct Stats {
    int draw_calls = 0;
    int triangles = 0;
  };
  const Stats& last_frame() const { return stats_; }

 private:
  GlRenderer() = default;
  bool gles_ = false;
  Stats stats_;
};

}  // namespace sl
