#pragma once
// Event lists of persistent calls, as a button's click list: each call names a target object, an
// operation (a reflected message handler, or "SetActive") and an optional argument.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/variant.h"

namespace sl {

class SceneObject;

struct PersistentCall {
  Ref<SceneObject> target;
  std::string method;
  Variant argument;
  std::string component;  // optional: only this component type on the target receives it
};

struct EventList {
  std::vector<PersistentCall> calls;
  // Runs every call in order; a call whose target is gone is skipped.
  void invoke() const;
  bool empty() const { return calls.empty(); }
};

}  // namespace sl
