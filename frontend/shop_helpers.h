#pragma once
// Small shared steps of the weapon, upgrade and store panels: the click sound, showing and hiding
// optional objects, the coin balance and a bounded add.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/settings/settings_store.h"
#include "frontend/names.h"

namespace shop {

inline void click(sl::World& world) {
  if (sl::Camera* cam = sl::Camera::main(world)) world.send_message(cam->object(), msg::Click);
}

inline void set_shown(const sl::Ref<sl::SceneObject>& o, bool on) {
  if (sl::SceneObject* p = o.get()) p->set_active(on);
}

// The banner follows screen changes; no banner is fine.
inline void screen_change(sl::World& world) {
  if (sl::SceneObject* banner = world.find_with_tag(tags::custom_banner)) world.send_message(*banner, msg::screen_change);
}

inline int coins(const sl::SettingsStore* store) { return store ? store->get_int(keys::total_coins, 0) : 0; }

// A purchase goes through when it is free or the balance covers it; a negative or broken
// balance never buys anything that costs.
inline bool can_pay(int balance, int price) { return price == 0 || (balance >= 0 && balance >= price); }

inline int add_clamped(int a, int b) {
  int64_t s = int64_t(a) + int64_t(b);
  return int(s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : s);
}

// Element `i` of a designer list, or null past its end.
template <class T>
const T* at(const std::vector<T>& list, int i) {
  return i >= 0 && size_t(i) < list.size() ? &list[size_t(i)] : nullptr;
}

// Every count display in the scene shows its value again.
void refresh_displays(sl::World& world);

}  // namespace shop
