#include "mission/HitEvent.h"

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace Ambush {

sl::SceneObject* deliver_hit(HitEvent& hit) {
  sl::SceneObject* at = hit.collider.get();
  while (at) {
    // An answer may destroy or rename things; the walk reads the parent before asking.
    sl::Transform* parent = at->transform().parent();
    const sl::Ref<sl::SceneObject> next = parent ? &parent->object() : nullptr;
    if (at->active_in_hierarchy()) {
      for (size_t i = 0; i < at->components().size(); ++i) {
        auto* answer = dynamic_cast<HitAnswer*>(at->components()[i].get());
        if (answer && answer->answer_hit(hit)) return at;
      }
    }
    at = next.get();
  }
  return nullptr;
}

}  // namespace Ambush
