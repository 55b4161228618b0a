#pragma once
// Draws the World's model with OpenGL ES 3.0 (or GL 3.3 core): every enabled camera in depth
// order with its viewport, clear flags and culling mask (lit, unlit and heat materials,
// instanced when mesh and material repeat; fog; a gradient sky; particles), then the UI
// canvases on top (images with fill, texts, button tints, legacy screen images).
#include <memory>
#include <cstdint>
#include <string>

#include "engine/render/render_quality.h"

namespace sl {

class World;
class Material;
class SettingsStore;

class GlRenderer {
 public:
  // Needs a current GL context; null with `error` set when shaders do not build or no font is found.
  static std::unique_ptr<GlRenderer> create(bool gles, const std::string& content_dir, std::string& error);
  ~GlRenderer();
  // Renders one frame into the default framebuffer of `width` x `height` pixels.
  void render(World& world, int width, int height);
  // Shadows and multisampling follow the quality (medium until set).
  void set_quality(RenderQuality q);
  RenderQuality quality() const;
  // Whether high may multisample (it may until told otherwise); without it high smooths edges
  // with a pass after drawing, as it does where multisampling cannot be had.
  void set_multisampling(bool allowed);
  // Sets and returns the quality as quality_choice.h says: --quality's text, else the stored
  // choice, else (when `may_measure`) measured now at width x height and stored.
  RenderQuality choose_quality(const std::string& forced, SettingsStore& settings, bool may_measure, int width, int height);
  // One screen-filling quad lit with `material` (the unit of fill cost: a "full-screen fill").
  void draw_full_screen(const Material& material, int width, int height);

  struct Stats {
    int draw_calls = 0;
    int triangles = 0;
    int cameras = 0;          // drawn
    int skipped_cameras = 0;  // hidden under a later camera, not drawn
    int shadow_draws = 0;     // of draw_calls, into the shadow map
    bool shadow_cached = false;  // the static casters' depth was copied from the last frame's
    int64_t camera_pixels = 0;  // pixels the cameras cleared and drew (lens cuts included)
  };
  const Stats& last_frame() const { return stats_; }

 private:
  GlRenderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Stats stats_;
};

}  // namespace sl
