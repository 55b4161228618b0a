#pragma once
// The position, rotation and scale of a scene object relative to its parent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/fwd.h"
#include "engine/core/math.h"

namespace sl {

enum class Space { world, self };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *owner_; }

  const Vec3& local_position() const { return local_position_; }
  const Quat& local_rotation() const { return local_rotation_; }
  const Vec3& local_scale() const { return local_scale_; }
  void set_local_position(const Vec3& p) {
    local_position_ = p;
    ++change_count_;
  }
  void set_local_rotation(const Quat& q);
  void set_local_scale(const Vec3& s) {
    local_scale_ = s;
    ++change_count_;
  }
  Vec3 local_euler_angles() const;
  void set_local_euler_angles(const Vec3& degrees);

  Vec3 position() const;
  void set_position(const Vec3& p);
  Quat rotation() const;
  void set_rotation(const Quat& q);
  Vec3 euler_angles() const;  // world, each in [0, 360)
  void set_euler_angles(const Vec3& degrees);
  Vec3 lossy_scale() const;

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  void set_forward(const Vec3& dir);

  // Turns +Z toward the point, keeping +Y as close to world_up as possible.
  void look_at(const Vec3& point, const Vec3& world_up = vec3::up);
  void look_at(const Transform& target, const Vec3& world_up = vec3::up);
  void rotate(const Vec3& euler_degrees, Space relative_to = Space::self);
  void rotate(const Vec3& axis, float degrees, Space relative_to = Space::self);
  void rotate_around(const Vec3& point, const Vec3& axis, float degrees);
  void translate(const Vec3& delta, Space relative_to = Space::self);

  Mat4 local_to_world() const;
  Mat4 world_to_local() const;
  Vec3 transform_point(const Vec3& p) const;
  Vec3 inverse_transform_point(const Vec3& p) const;
  Vec3 transform_direction(const Vec3& d) const;  // rotation only
  Vec3 inverse_transform_direction(const Vec3& d) const;
  Vec3 transform_vector(const Vec3& v) const;     // rotation and scale

  // Rises with every pose change of any transform; physics skips re-syncing while it stands still.
  static uint64_t change_count() { return change_count_; }

  Transform* parent() const;
  // Reparents; with world_position_stays the world pose is kept, else the local one.
  void set_parent(Transform* parent, bool world_position_stays = true);
  Transform& root();
  size_t child_count() const;
  Transform* child(size_t index) const;
  // A descendant by path "a/b/c", inactive ones included; null when absent.
  Transform* find(std::string_view path) const;
  bool is_child_of(const Transform& other) const;  // true for itself too
  int sibling_index() const;
  void set_as_last_sibling();
  void set_as_first_sibling();

 private:
  friend class SceneObject;
  friend class World;
  friend class SceneLoader;
  SceneObject* owner_;
  Vec3 local_position_{0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1};
  inline static uint64_t change_count_ = 0;
};

}  // namespace sl
