#pragma once
// Draws the World's model with OpenGL ES 3.0 (or GL 3.3 core): every enabled camera in depth
// order with its viewport, clear flags and culling mask (lit, unlit and heat materials,
// instanced when mesh and material repeat; fog; a gradient sky; particles), then the UI
// canvases on top (images with fill, texts, button tints, legacy screen images).
#include <memory>
#include <string>

namespace sl {

class World;

class GlRenderer {
 public:
  // Needs a current GL context; null with `error` set when shaders do not build or no font is found.
  static std::unique_ptr<GlRenderer> create(bool gles, const std::string& content_dir, std::string& error);
  ~GlRenderer();
  // Renders one frame into the default framebuffer of `width` x `height` pixels.
  void render(World& world, int width, int height);

  struct Stats {
    int draw_calls = 0;
    int triangles = 0;
    int cameras = 0;
  };
  const Stats& last_frame() const { return stats_; }

 private:
  GlRenderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Stats stats_;
};

}  // namespace sl
