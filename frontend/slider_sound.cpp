/*
 * Forwards each slider change as a message to the main camera's object; with no main camera the
 * change passes silently.
 */
#include "frontend/slider_sound.h"

#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "frontend/names.h"

SL_REGISTER(slider_sound)

void slider_sound::reflect(sl::TypeBuilder<slider_sound>& t) { t.message("on_slider_change", &slider_sound::on_slider_change); }

void slider_sound::on_slider_change() {
  if (sl::Camera* cam = sl::Camera::main(world())) world().send_message(cam->object(), msg::zoom_slider);
}
