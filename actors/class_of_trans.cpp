/*
 * Registers a reflected list of scene markers and finds it through the object the world returns
 * for a tag.
 */
#include "actors/class_of_trans.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER(class_of_trans)

void class_of_trans::reflect(sl::TypeBuilder<class_of_trans>& t) { t.field("trasn", &class_of_trans::trasn); }

class_of_trans* class_of_trans::find(sl::World& world, std::string_view tag) {
  sl::SceneObject* o = world.find_with_tag(tag);
  return o ? o->get_component<class_of_trans>() : nullptr;
}
