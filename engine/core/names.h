#pragma once
// Names fixed by a game's design, declared once as typed constants: a named message with the
// type of its one argument, a tag, a scene name. Each converts to the text it wraps, so it goes
// wherever the engine takes a name (World::send_message, find_with_tag, load_scene); the engine's
// calls themselves are unchanged. The constants live in one header per subsystem.
#include <string>
#include <string_view>

namespace sl {

// A named message. `Arg` is the type its receivers take (void: no argument); it documents the
// call, the Variant sent still converts as before.
template <class Arg = void>
struct Message {
  using Argument = Arg;
  std::string_view name;
  constexpr operator std::string_view() const { return name; }
  operator std::string() const { return std::string(name); }
};

// A scene object's tag.
struct Tag {
  std::string_view name;
  constexpr operator std::string_view() const { return name; }
  operator std::string() const { return std::string(name); }
};

// A scene's name as World::load_scene takes it.
struct SceneName {
  std::string_view name;
  constexpr operator std::string_view() const { return name; }
  operator std::string() const { return std::string(name); }
};

// The tag every scene object starts with.
inline constexpr Tag k_untagged{"Untagged"};

}  // namespace sl
