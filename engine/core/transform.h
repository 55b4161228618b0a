#pragma once
// The position, rotation and scale of a scene object relative to its parent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/fwd.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace sl {

enum class Space { world, self };

// Objects whose world pose, parent or layer changed, for a service that keeps its own copy of
// them (physics): a watched transform puts its object's handle here once, until the service
// drains the list and calls Transform::drained() on each.
struct MoveQueue {
  std::vector<Handle> objects;
};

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
    mark_dirty();
  }
  void set_local_rotation(const Quat& q);
  void set_local_scale(const Vec3& s) {
    local_scale_ = s;
    mark_dirty();
  }
  Vec3 local_euler_angles() const;
  void set_local_euler_angles(const Vec3& degrees);

  // World pose; cached, and recomputed only after this transform or an ancestor changed.
  Vec3 position() const {
    if (dirty_) update_world();
    return world_position_;
  }
  void set_position(const Vec3& p);
  Quat rotation() const {
    if (dirty_) update_world();
    return world_rotation_;
  }
  void set_rotation(const Quat& q);
  Vec3 euler_angles() const;  // world, each in [0, 360)
  void set_euler_angles(const Vec3& degrees);
  Vec3 lossy_scale() const {
    if (dirty_) update_world();
    return world_scale_;
  }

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

  const Mat4& local_to_world() const {
    if (dirty_) update_world();
    return world_;
  }
  Mat4 world_to_local() const;
  Vec3 transform_point(const Vec3& p) const;
  Vec3 inverse_transform_point(const Vec3& p) const;
  Vec3 transform_direction(const Vec3& d) const;  // rotation only
  Vec3 inverse_transform_direction(const Vec3& d) const;
  Vec3 transform_vector(const Vec3& v) const;     // rotation and scale

  // Rises whenever the world pose changes (this transform's or an ancestor's); equal versions
  // mean an equal pose, so a cache of it stays good.
  uint32_t world_version() const {
    if (dirty_) update_world();
    return version_;
  }
  // While watched (counted), moves, reparenting and layer changes put the object on `queue`.
  void add_watch(MoveQueue& queue);
  void remove_watch();
  // The queue's owner took the object off its list; later changes list it again.
  void drained() {
    queued_ = false;
    reparented_ = false;
  }
  // Whether the parent changed since the object was last drained from a MoveQueue.
  bool reparented() const { return reparented_; }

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
  // A local value changed: this world pose and every descendant's go stale.
  void mark_dirty();
  void update_world() const;
  void enqueue() {
    if (watch_ && !queued_) {
      queued_ = true;
      watch_->objects.push_back(owner_handle());
    }
  }
  Handle owner_handle() const;
  void mark_reparented();

  SceneObject* owner_;
  Vec3 local_position_{0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1};
  // The world pose, valid while !dirty_. A dirty transform's descendants are all dirty too.
  mutable Mat4 world_{1};
  mutable Vec3 world_position_{0};
  mutable Quat world_rotation_{1, 0, 0, 0};
  mutable Vec3 world_scale_{1};
  mutable bool dirty_ = true;
  bool queued_ = false;
  bool reparented_ = false;
  uint16_t watchers_ = 0;
  uint32_t version_ = 1;
  MoveQueue* watch_ = nullptr;
};

}  // namespace sl
