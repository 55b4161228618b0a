#pragma once
// A settings-store key declared once, with its type (int, float or string) and a one-line
// meaning. It converts to the key's text, so SettingsStore's calls take it unchanged; the type
// says which of get_/set_int, _float, _string belongs to it.
#include <string>
#include <string_view>
#include <type_traits>

namespace sl {

template <class T>
struct SettingKey {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, std::string>,
                "the store holds int, float and string values");
  using Type = T;
  std::string_view name;
  std::string_view meaning;
  constexpr operator std::string_view() const { return name; }
};

// A key built from parts at run time ("weapon_" + n + "_clipsize"), made by a key function.
// Converts to a view of its own text: use it within the expression that made it.
template <class T>
struct BuiltSettingKey {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, std::string>,
                "the store holds int, float and string values");
  using Type = T;
  std::string name;
  operator std::string_view() const { return name; }
};

}  // namespace sl
