/*
 * Moves an object from an offset start back to the rest position that awake records. restart puts
 * it at the offset and zeroes incrementStep; update then raises the step to 1 and places the
 * object along a curve. The objects in next_obj stay hidden until the step reaches 0.4.
 */
#include "frontend/curveMove.h"

#include <algorithm>

#include "engine/core/reflect_codecs.h"
#include "engine/core/transform.h"
#include "engine/platform/ads.h"
#include "engine/ui/canvas.h"
#include "frontend/popup_scaling.h"

SL_REGISTER(curveMove)

void curveMove::reflect(sl::TypeBuilder<curveMove>& t) {
  t.field("speed", &curveMove::speed);
  t.field("QuickSlideOnEnable", &curveMove::QuickSlideOnEnable);
  t.field("quickSlideDistance", &curveMove::quickSlideDistance);
  t.field("first_time", &curveMove::first_time);
  t.field("next_obj", &curveMove::next_obj);
  t.field("once", &curveMove::once);
  t.field("targetToReach", &curveMove::targetToReach);
  t.field("incrementStep", &curveMove::incrementStep);
}

// A UI panel slides by its anchored position (canvas units), anything else by its local position.
sl::Vec3 curveMove::where() const {
  if (auto* r = object().get_component<sl::RectTransform>()) return {r->anchored_position.x, r->anchored_position.y, 0};
  return object().transform().local_position();
}

void curveMove::place(const sl::Vec3& p) {
  if (auto* r = object().get_component<sl::RectTransform>()) r->set_anchored_position({p.x, p.y});
  else object().transform().set_local_position(p);
}

void curveMove::awake() { targetToReach = where(); }

void curveMove::start() {
  // The first enabling comes before start, so on_enable skips it and start runs that slide; later
  // enablings restart it directly.
  first_time = false;
  restart();
}

void curveMove::on_enable() {
  if (!first_time) restart();
}

void curveMove::restart() {
  once = false;
  for (auto& o : next_obj)
    if (o) o->set_active(false);
  // With the flag off incrementStep keeps its value: at the default 1 nothing moves and update
  // only switches next_obj back on.
  if (QuickSlideOnEnable) {
    from_ = targetToReach + quickSlideDistance;
    place(from_);
    incrementStep = 0;
  }
}

void curveMove::update() {
  if (const sl::Ads* ads = sl::find_ads(world()); ads && ads->is_showing()) return;
  if (incrementStep >= 0.4f && !once) {
    once = true;
    for (auto& o : next_obj)
      if (o) o->set_active(true);
  }
  if (incrementStep >= 1) return;
  // Frozen time would stall a step based on delta_time, so a fixed step finishes in about 40
  // frames whatever the speed.
  if (time().time_scale <= 0.1f) incrementStep += 0.025f;
  else incrementStep += speed * time().delta_time;
  // The step can pass 1 on its last frame, for example 0.99 to 1.01, so it is capped before the
  // curve.
  const float k = popup_scaling::curve(std::min(incrementStep, 1.0f));
  place(from_ + (targetToReach - from_) * k);
}
