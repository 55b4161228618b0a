#pragma once
// A full-screen image that fades in whenever it is shown: `incrementStep` runs from 0 to 1 at
// `speed` a second (scaled time) and the image's alpha follows it up to `max_alpha`. The bird's
// close-up waits for it to reach 1.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class fade_in_image : public sl::Behaviour {
  SL_COMPONENT(fade_in_image, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<fade_in_image>& t);

  sl::Ref<sl::Graphic> image;  // null: the object's own
  float speed = 2;             // progress per scaled second
  float max_alpha = 1;
  float incrementStep = 0;     // 0 hidden .. 1 faded in

  void on_enable() override;
  void update() override;

 private:
  void apply();
};
