#pragma once
// Ref<T>: a weak handle to a scene object or component. It reads null once the target is
// destroyed (at the end of the frame the destroy was asked in), never dangles, and is cheap to copy.
#include <type_traits>

#include "engine/core/object.h"

namespace sl {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : handle_(other.handle()) {}

  // The target, or null once it is gone.
  T* get() const { return static_cast<T*>(object_table::get(handle_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return handle_ == o.handle_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

  Handle handle() const { return handle_; }
  // Trusted construction from a handle known to name a T (reflection and cloning).
  static Ref from_handle(Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

 private:
  Handle handle_;
};

}  // namespace sl
