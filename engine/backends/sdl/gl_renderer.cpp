#include "engine/backends/sdl/gl_renderer.h"

#include <epoxy/gl.h>

#include "engine/core/world.h"

namespace sl {

std::unique_ptr<GlRenderer> GlRenderer::create(bool gles, std::string& error) {
  (void)error;
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->gles_ = gles;
  return r;
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::render(World&, int width, int height) {
  stats_ = {};
  glViewport(0, 0, width, height);
  glClearColor(0.52f, 0.68f, 0.86f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace sl
