/*
 * Forwards a component's lookups to its owning object and keeps on_enable and on_disable strictly
 * paired as its enabled state changes.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

const TypeInfo& Component::static_type() { return make_type_info<Component>("Component"); }
const TypeInfo& Component::type() const { return static_type(); }

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
const std::string& Component::name() const { return object_->name(); }

bool Component::is_active_and_enabled() const { return enabled_ && object_->active_in_hierarchy(); }
bool Component::is_destroying() const { return destroying_ || object_->is_destroying(); }

void Component::set_enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Before awake or under an inactive object only the flag changes; no hook runs.
  if (!object_->active_in_hierarchy() || !awoken_) return;
  if (value && !enable_called_) {
    // Marked before the hook runs, so an on_enable that disables its own component still gets the
    // matching on_disable.
    enable_called_ = true;
    on_enable();
  } else if (!value && enable_called_) {
    enable_called_ = false;
    on_disable();
  }
}

}  // namespace sl
