#include "frontend/menu_common.h"

#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "frontend/names.h"

void menu_click(sl::World& world, sl::Message<> message) {
  if (sl::Camera* cam = sl::Camera::main(world)) world.send_message(cam->object(), message);
}

void refresh_value_displays(sl::World& world) {
  const sl::TypeInfo* type = sl::TypeRegistry::get().find("show_values");
  if (!type) return;
  for (sl::Component* c : world.find_components(*type)) world.call(*c, msg::show);
}
