#pragma once
// Every scene object and component is an Object with a generation-checked handle in the process'
// object table, so weak references (Ref<T>) read null once the target is gone.
#include <cstdint>
#include <functional>

namespace sl {

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 = null handle
  bool is_null() const { return generation == 0; }
  bool operator==(const Handle&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Handle handle() const { return handle_; }

 private:
  Handle handle_;
};

namespace object_table {
// The live object behind a handle, or null when it was destroyed (or never existed).
Object* get(Handle h);
size_t live_count();
}  // namespace object_table

}  // namespace sl

template <>
struct std::hash<sl::Handle> {
  size_t operator()(const sl::Handle& h) const noexcept { return (uint64_t(h.generation) << 32) ^ h.index; }
};
