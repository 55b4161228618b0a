#pragma once
// The one argument a named message may carry.
#include <string>
#include <variant>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace sl {

class SceneObject;
class Component;

// A ray or shape query hit, shared by physics and the game's hit resolution.
struct RaycastHit {
  Ref<Component> collider;   // the collider component that was hit
  Ref<SceneObject> object;   // the collider's scene object
  Vec3 point{0};             // world position of the hit
  Vec3 normal{0};            // surface normal at the hit
  float distance = 0;        // metres from the ray origin
  Vec2 texture_coord{0};     // 0 unless the shape carries them
};

struct Variant {
  using Value = std::variant<std::monostate, bool, int, float, std::string, Vec3, Ref<SceneObject>,
                             Ref<Component>, RaycastHit>;
  Value value;

  Variant() = default;
  Variant(bool v) : value(std::in_place_type<bool>, v) {}
  Variant(int v) : value(std::in_place_type<int>, v) {}
  Variant(float v) : value(std::in_place_type<float>, v) {}
  Variant(double v) : value(std::in_place_type<float>, float(v)) {}
  Variant(const char* v) : value(std::in_place_type<std::string>, v) {}
  Variant(std::string v) : value(std::in_place_type<std::string>, std::move(v)) {}
  Variant(const Vec3& v) : value(std::in_place_type<Vec3>, v) {}
  Variant(Ref<SceneObject> v) : value(std::in_place_type<Ref<SceneObject>>, v) {}
  Variant(SceneObject* v);
  Variant(Ref<Component> v) : value(std::in_place_type<Ref<Component>>, v) {}
  Variant(Component* v);
  Variant(const RaycastHit& v) : value(std::in_place_type<RaycastHit>, v) {}

  bool is_none() const { return value.index() == 0; }
  // Short type word for log lines: "none", "bool", "int", "float", "string", ...
  const char* type_name() const;
};

}  // namespace sl
