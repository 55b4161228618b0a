/*
 * Places a screen image in pixels and tests points against it. hit_test builds on get_screen_rect,
 * so both follow the object's position and the screen size at the time of the call.
 */
#include "engine/ui/gui_texture.h"

#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

SL_REGISTER(GUITexture)

void GUITexture::reflect(TypeBuilder<GUITexture>& t) {
  t.field("texture", &GUITexture::texture);
  t.field("color", &GUITexture::color);
  t.field("pixel_inset", &GUITexture::pixel_inset);
}

Rect GUITexture::get_screen_rect() const {
  Vec3 p = transform().position();
  // On a screen 800 wide, x 0.5 with an inset x of -50 gives 350.
  return {p.x * world().screen_width() + pixel_inset.x, p.y * world().screen_height() + pixel_inset.y, pixel_inset.z, pixel_inset.w};
}

bool GUITexture::hit_test(const Vec2& screen_point) const {
  if (!is_active_and_enabled() || is_destroying()) return false;
  Rect r = get_screen_rect();
  // A negative size spans the other way from the corner.
  if (r.width < 0) r.x += r.width, r.width = -r.width;
  if (r.height < 0) r.y += r.height, r.height = -r.height;
  return r.contains(screen_point);
}

}  // namespace sl
