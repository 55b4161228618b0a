/*
 * Gives each Object a handle of slot index and generation, and resolves handles back to pointers.
 * The constructor reuses a freed slot before growing the table, and the destructor empties the
 * slot and raises its generation, so handles to the previous occupant stop matching. The table is
 * shared by the whole process and takes no lock.
 */
#include "engine/core/object.h"

#include <vector>

namespace sl {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so {0, 0} stays null
  std::vector<uint32_t> free_list;
  size_t live = 0;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

Object::Object() {
  Table& t = table();
  uint32_t index;
  if (!t.free_list.empty()) {
    index = t.free_list.back();
    t.free_list.pop_back();
  } else {
    index = uint32_t(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].object = this;
  handle_ = {index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[handle_.index];
  s.object = nullptr;
  // After {5, 1} dies, the next object in slot 5 gets {5, 2}. On wrap-around 0 is skipped, because
  // it marks a null handle.
  if (++s.generation == 0) s.generation = 1;
  t.free_list.push_back(handle_.index);
  --t.live;
}

namespace object_table {

Object* get(Handle h) {
  const Table& t = table();
  if (h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

size_t live_count() { return table().live; }

}  // namespace object_table
}  // namespace sl
