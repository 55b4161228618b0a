#pragma once
// Colliders: shapes on scene objects. They follow their object's world pose (position, rotation)
// before every query and step, and their fields and lossy scale at the next step; only those
// that moved or changed are pushed again. Disabled ones and those on inactive objects are out of
// the physics world.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/core/bounds.h"

namespace sl {

class Rigidbody;
class Physics;
namespace detail {
struct ColliderSlot;
}

struct ContactPoint {
  Vec3 point{0};         // world position on the surface of the receiver's collider
  Vec3 normal{0};        // unit, pointing from the other collider toward the receiver
  float separation = 0;  // metres; negative while the shapes overlap
};

// What on_collision_enter receives; everything describes the other side of the contact.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its body, null for static scenery
  Vec3 relative_velocity{0};       // metres/second: the other's velocity minus the receiver's
  std::vector<ContactPoint> contacts;
  SceneObject* object = nullptr;   // the other collider's object
};

class Collider : public Component {
  SL_COMPONENT(Collider, Component)

 public:
  static void reflect(TypeBuilder<Collider>& t);
  ~Collider() override;

  bool is_trigger = false;  // reports enter/exit and never pushes
  Vec3 center{0};           // offset of the shape in the object's local (scaled) space

  // The world-space box around the shape, from the object's current pose.
  Bounds bounds() const;
  // The point of the shape nearest to `point` (the point itself when it lies inside).
  Vec3 closest_point(const Vec3& point) const;
  // Whether the solid shape holds the point (always false for a MeshCollider surface).
  virtual bool contains(const Vec3& point) const;
  // The Rigidbody that moves this collider: on this object or the nearest ancestor; null for static.
  Rigidbody* attached_rigidbody() const;

  void on_enable() override;
  void on_disable() override;
  bool wants_frame_hooks() const override { return false; }
  // Physics' bookkeeping while in the world, else null (internal).
  detail::ColliderSlot* slot() const { return slot_; }

  enum class Kind { box, sphere, capsule, mesh };
  virtual Kind kind() const = 0;

 protected:
  // Closest point in the collider's frame (origin at the world centre, unrotated, scale applied).
  virtual Vec3 closest_local(const Vec3& p, const Vec3& scale) const = 0;
  // Half extents of the local box around the shape, scale applied.
  virtual Vec3 local_extents(const Vec3& scale) const = 0;

 private:
  friend class Physics;
  detail::ColliderSlot* slot_ = nullptr;  // owned by Physics while in the world
};

class BoxCollider : public Collider {
  SL_COMPONENT(BoxCollider, Collider)

 public:
  static void reflect(TypeBuilder<BoxCollider>& t);
  Vec3 size{1, 1, 1};  // metres along local X, Y, Z before scale
  Kind kind() const override { return Kind::box; }

 protected:
  Vec3 closest_local(const Vec3& p, const Vec3& scale) const override;
  Vec3 local_extents(const Vec3& scale) const override;
};

class SphereCollider : public Collider {
  SL_COMPONENT(SphereCollider, Collider)

 public:
  static void reflect(TypeBuilder<SphereCollider>& t);
  float radius = 0.5f;  // metres, scaled by the largest scale axis
  Kind kind() const override { return Kind::sphere; }
  float world_radius(const Vec3& scale) const;

 protected:
  Vec3 closest_local(const Vec3& p, const Vec3& scale) const override;
  Vec3 local_extents(const Vec3& scale) const override;
};

class CapsuleCollider : public Collider {
  SL_COMPONENT(CapsuleCollider, Collider)

 public:
  static void reflect(TypeBuilder<CapsuleCollider>& t);
  float radius = 0.5f;  // metres, scaled by the larger of the two other axes
  float height = 2;     // metres end to end (caps included), scaled by the axis
  int direction = 1;    // axis of the capsule: 0 = X, 1 = Y, 2 = Z
  Kind kind() const override { return Kind::capsule; }
  // Radius and half-length of the inner segment with scale applied.
  void world_dims(const Vec3& scale, float& radius_out, float& half_segment) const;
  int axis() const { return direction < 0 || direction > 2 ? 1 : direction; }

 protected:
  Vec3 closest_local(const Vec3& p, const Vec3& scale) const override;
  Vec3 local_extents(const Vec3& scale) const override;
};

// Triangles in an object's local space: a primitive ("box": unit cube, "plane": 10 x 10 facing +Y,
// "quad": 1 x 1 facing -Z) or inline {"vertices": [[x,y,z]...], "indices": [a,b,c,...]}.
struct TriangleMesh {
  std::string primitive;  // empty for inline data
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle, counter-clockwise seen from the front
  static bool make_primitive(const std::string& name, TriangleMesh& out);
  bool operator==(const TriangleMesh&) const = default;
};

template <>
struct Codec<TriangleMesh> {
  static bool load(TriangleMesh& v, const Json& j, LoadContext& ctx, std::string& err);
  static Json save(const TriangleMesh& v, const SaveContext& ctx);
};

// A static triangle surface (one-sided for rays: hits only from the front).
class MeshCollider : public Collider {
  SL_COMPONENT(MeshCollider, Collider)

 public:
  static void reflect(TypeBuilder<MeshCollider>& t);
  TriangleMesh mesh;
  Kind kind() const override { return Kind::mesh; }
  bool contains(const Vec3&) const override { return false; }

 protected:
  Vec3 closest_local(const Vec3& p, const Vec3& scale) const override;
  Vec3 local_extents(const Vec3& scale) const override;
};

}  // namespace sl
