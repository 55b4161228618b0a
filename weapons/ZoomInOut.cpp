/*
 * Polls the touches each frame, swaps the button's picture and moves the static Gun::IndexZoom one
 * step when a touch ends over the button.
 */
#include "weapons/ZoomInOut.h"

#include "engine/core/reflect_codecs.h"
#include "engine/ui/gui_texture.h"
#include "weapons/Gun.h"

SL_REGISTER(ZoomInOut)

void ZoomInOut::reflect(sl::TypeBuilder<ZoomInOut>& t) {
  t.field("guiBtn", &ZoomInOut::guiBtn);
  t.field("imgActive", &ZoomInOut::imgActive);
  t.field("imgSimple", &ZoomInOut::imgSimple);
  t.field("btnType", &ZoomInOut::btnType);
}

void ZoomInOut::start() {
  if (guiBtn) guiBtn->texture = imgSimple;
}

void ZoomInOut::update() {
  sl::GUITexture* button = guiBtn.get();
  if (!button) return;
  for (const sl::Touch& touch : input().touches()) {
    // Tested at the touch's current position, so a finger that lifts elsewhere takes no step.
    if (!button->hit_test(touch.position)) continue;
    if (touch.phase == sl::TouchPhase::began) {
      button->texture = imgActive;
    } else if (touch.phase == sl::TouchPhase::ended) {
      button->texture = imgSimple;
      // Zooming in at index 2 gives 3 and at 3 does nothing; zooming out stops at 0.
      if (btnType == ButtonType::zoomOut) {
        if (Gun::IndexZoom > 0) Gun::IndexZoom -= 1;
      } else if (Gun::IndexZoom <= k_max_index - 1) {
        Gun::IndexZoom += 1;
      }
    }
  }
}
