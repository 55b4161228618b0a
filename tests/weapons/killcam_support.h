#pragma once
// Shared by the kill-camera and bullet tests: the rifle's scope state, the launch the rifle makes
// when it hits the last soldier, and the recorded messages.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace killcam_test {

// The rig's zoom input as far as the kill camera sees it: "zoom_pressed" flips the rifle's
// shared scope flag (Gun.Zooming).
class killcam_scope_toggle : public sl::Behaviour {
  SL_COMPONENT(killcam_scope_toggle, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<killcam_scope_toggle>& t);
  bool wants_frame_hooks() const override { return false; }
  void zoom_pressed();
};

// Clones the template at `from` facing +Z and sends it the hit point and the hit object, as the
// rifle does right after cloning.
sl::SceneObject* launch(sl::World& w, const std::string& template_name, sl::Vec3 from, sl::SceneObject* target, sl::Vec3 point);

// The recorded messages of one name (to one object path when given), in sending order.
std::vector<sl::MessageRecord> sent(const sl::World& w, const std::string& name, const std::string& to = "");

}  // namespace killcam_test
