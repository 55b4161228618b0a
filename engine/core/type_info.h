#pragma once
// Reflection: each component type declares its fields, message handlers, routines and statics
// once (a static `reflect(TypeBuilder<T>&)`), and the loader, named messages, routines by name,
// click wiring and the dump all read this one declaration.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/variant.h"

namespace sl {

using Json = nlohmann::json;

class Component;
class SceneObject;
class World;
class Routine;

// What a field loader may ask of the file being loaded.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Resolves a reference written in the file: an object path, or "template:NAME" for a template.
  // Returns null and sets `error` when it does not resolve.
  virtual SceneObject* resolve_object(std::string_view text, std::string& error) = 0;
  virtual World& world() = 0;
};

// What a field writer may ask when saving (the dump).
class SaveContext {
 public:
  virtual ~SaveContext() = default;
  // The unique path of a live object, "template:NAME" for a template.
  virtual std::string path_of(const SceneObject& object) const = 0;
};

// Maps originals to their copies while cloning, so references into the copied tree follow it.
struct CloneMap {
  std::unordered_map<Handle, Handle> map;
  Handle lookup(Handle h) const {
    auto it = map.find(h);
    return it == map.end() ? h : it->second;
  }
};

struct FieldInfo {
  std::string name;
  std::string type_name;  // for error messages, e.g. "float", "object reference"
  // Sets the field from JSON; returns false with `error` set when the value does not fit.
  std::function<bool(void* self, const Json& value, LoadContext& ctx, std::string& error)> load;
  std::function<Json(const void* self, const SaveContext& ctx)> save;
  std::function<void(void* dst, const void* src)> copy;
  std::function<void(void* self, const CloneMap& map)> remap;  // null when the type holds no refs
  // Numeric and colour access for animation tracks; null for other kinds.
  std::function<float(const void* self)> get_number;
  std::function<void(void* self, float value)> set_number;
  std::function<void(void* self, const Color& value)> set_color;
  std::function<Color(const void* self)> get_color;
};

struct MessageInfo {
  std::string name;
  uint32_t id = 0;
  bool takes_argument = false;
  // Calls the handler; returns false and sets `error` when the argument does not convert.
  std::function<bool(void* self, const Variant& arg, std::string& error)> invoke;
};

struct RoutineInfo {
  std::string name;
  std::function<bool(void* self, const Variant& arg, Routine& out, std::string& error)> create;
};

struct StaticInfo {
  std::string name;
  std::function<Json()> save;
  std::function<bool(const Json& value, std::string& error)> load;
  std::shared_ptr<const Json> initial;  // the value when the type was built, restored by reset_statics()
};

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  std::vector<FieldInfo> fields;                      // own fields only
  std::vector<MessageInfo> messages;
  std::vector<RoutineInfo> routines;
  std::vector<StaticInfo> statics;

  bool is_a(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
  // Searches this type, then its bases.
  const FieldInfo* find_field(std::string_view field) const;
  const MessageInfo* find_message(uint32_t id) const;
  const RoutineInfo* find_routine(std::string_view routine) const;
  // Every field, bases first.
  void for_each_field(const std::function<void(const FieldInfo&)>& fn) const;
};

// Message and routine names are interned so dispatch compares integers.
uint32_t intern_name(std::string_view name);
const std::string& interned_name(uint32_t id);

class TypeRegistry {
 public:
  static TypeRegistry& get();
  // Lists a type under its name; listing it again is harmless. A second type under a taken name
  // is an engine bug: logged, and the first stays.
  void add(const TypeInfo& type);
  const TypeInfo* find(std::string_view name) const;
  // Every registered type, sorted by name.
  std::vector<const TypeInfo*> all() const;
  // Puts every declared static back to the value it had at start-up (tests).
  void reset_statics() const;
  // "Type: base Base is not registered" for every listed type whose base is missing (empty when
  // the lists are complete); the registration functions fail loudly on any.
  std::vector<std::string> missing_bases() const;

 private:
  std::unordered_map<std::string, const TypeInfo*> types_;
};

}  // namespace sl
