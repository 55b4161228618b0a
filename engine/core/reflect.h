#pragma once
// Declaring a type's reflection, in its .cpp (which includes engine/core/reflect_codecs.h):
//   void Soldier::reflect(sl::TypeBuilder<Soldier>& t) {
//     t.field("speed", &Soldier::speed);
//     t.message("damage_is", &Soldier::damage_is);
//     t.routine("blink", &Soldier::blink);
//     t.static_field("count", &Soldier::count);
//   }
//   SL_REGISTER(Soldier)                 // defines Soldier::static_type()
// and one line in the owning registration list (register_game_types): register_type<Soldier>();
// Field values in files go through Codec<T>; modules add codecs for their own asset types.
#include <algorithm>
#include <cmath>
#include <concepts>
#include <fmt/format.h>
#include <limits>
// Only the declarations: the codec and builder bodies, which need the whole library, are in
// reflect_codecs.h, included by the .cpp files that define a type's reflection.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"

namespace sl {

template <class T, class = void>
struct Codec;  // static bool load(T&, const Json&, LoadContext&, std::string& err); static Json save(const T&, const SaveContext&)

template <class T>
concept HasRemap = requires(T& v, const CloneMap& m) { Codec<T>::remap(v, m); };

template <class T>
concept ReflectedStruct = requires { T::reflect_struct; };

// Number codecs accept any JSON number and check the range.
template <>
struct Codec<bool> {
  static bool load(bool& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const bool& v, const SaveContext&);
};
template <>
struct Codec<int> {
  static bool load(int& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const int& v, const SaveContext&);
};
template <>
struct Codec<float> {
  static bool load(float& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const float& v, const SaveContext&);
};
template <>
struct Codec<double> {
  static bool load(double& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const double& v, const SaveContext&);
};
template <>
struct Codec<std::string> {
  static bool load(std::string& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const std::string& v, const SaveContext&);
};
template <>
struct Codec<Vec2> {
  static bool load(Vec2& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const Vec2& v, const SaveContext&);
};
template <>
struct Codec<Vec3> {
  static bool load(Vec3& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const Vec3& v, const SaveContext&);
};
template <>
struct Codec<Vec4> {
  static bool load(Vec4& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const Vec4& v, const SaveContext&);
};
// Rotations are written as Euler degrees [x, y, z].
template <>
struct Codec<Quat> {
  static bool load(Quat& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const Quat& v, const SaveContext&);
};
// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
  static bool load(Color& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const Color& v, const SaveContext&);
};

template <class S>
class StructBuilder;
template <class T>
class TypeBuilder;
template <class T>
const TypeInfo& make_type_info(const char* name);

// Lists a type by name for scene files, animation tracks and the dump; register_engine_types()
// and register_game_types() call it for every type they own.
template <class T>
void register_type() {
  TypeRegistry::get().add(T::static_type());
}

}  // namespace sl

// Defines Class::static_type(). The type is listed by name only where a registration list
// (register_engine_types, register_game_types, a test's main) calls register_type<Class>().
#define SL_REGISTER(Class) \
  const ::sl::TypeInfo& Class::static_type() { return ::sl::make_type_info<Class>(#Class); }
// For a class inside a namespace: SL_REGISTER_AS(Ambush::AMBPlayer, AMBPlayer)
#define SL_REGISTER_AS(QualifiedClass, Name) \
  const ::sl::TypeInfo& QualifiedClass::static_type() { return ::sl::make_type_info<QualifiedClass>(#Name); }
