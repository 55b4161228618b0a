#pragma once
// The physics service: a Bullet world of the running scene's colliders and rigidbodies, queries
// (rays, sphere overlaps), the layer collision matrix and contact callbacks.
// Scene section: "physics": {"gravity": [0,-9.81,0], "ignore_layer_collisions": [[8, 9], ...],
//                            "merge_static": false}
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/service.h"
#include "engine/core/variant.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace sl {

class Physics final : public Service {
 public:
  static constexpr int k_ignore_raycast_layer = 2;
  static constexpr uint32_t k_all_layers = 0xffffffffu;
  // Rays see every layer but "Ignore Raycast" unless a mask says otherwise.
  static constexpr uint32_t k_default_mask = k_all_layers & ~(1u << k_ignore_raycast_layer);
  // Longest ray actually cast, metres (an infinite max_distance stops here).
  static constexpr float k_max_ray_length = 10000;

  explicit Physics(World& world);
  ~Physics() override;

  // Nearest hit along a ray (direction need not be unit; a zero one hits nothing), within
  // max_distance metres, on layers in mask. Colliders holding the origin are never reported;
  // triggers are.
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                    float max_distance = std::numeric_limits<float>::infinity(),
                                    uint32_t mask = k_default_mask);
  // Every collider along the ray once (its nearest hit), nearest first.
  std::vector<RaycastHit> raycast_all(const Vec3& origin, const Vec3& direction,
                                      float max_distance = std::numeric_limits<float>::infinity(),
                                      uint32_t mask = k_default_mask);
  // Colliders (triggers included) touching or inside the sphere, in object creation order.
  std::vector<Collider*> overlap_sphere(const Vec3& center, float radius, uint32_t mask = k_all_layers);

  Vec3 gravity() const { return gravity_; }
  void set_gravity(const Vec3& g);  // metres/second^2; default (0, -9.81, 0)
  // Layers a and b (0..31) stop colliding and touching (triggers too) when ignore is true.
  void ignore_layer_collision(int a, int b, bool ignore = true);
  bool get_ignore_layer_collision(int a, int b) const;

  // When on, static boxes and meshes of a scene are merged into one triangle mesh per layer (for
  // rays) as the scene activates; turning it on merges now, off splits them again. Off by default:
  // primitives are ray-tested exactly and about 3x faster than the merged mesh (bench/physics_bench).
  bool merge_static() const { return merge_static_; }
  void set_merge_static(bool on);
  int merged_collider_count() const;
  // Pushes what changed into the world now: moved colliders' poses, every body's fields and
  // every collider's shape fields (steps do it anyway; queries push poses only).
  void sync_transforms();
  // How many times a collider's pose was read back from its object since the service began;
  // colliders that did not move are never read again (tests and benches watch it).
  uint64_t collider_pose_reads() const { return pose_reads_; }
  // True while contacts are being delivered: the world cannot change then.
  bool in_callbacks() const { return in_callbacks_; }

  // ---- Service
  void fixed_step(float dt) override;
  void on_scene_activated() override;
  std::vector<std::string> scene_sections() const override { return {"physics"}; }
  void check_section(const std::string& key, const Json& value, std::vector<std::string>& errors) const override;
  void apply_section(const std::string& key, const Json& value) override;
  void reset_section(const std::string& key) override;
  Json dump() const override;
  const char* name() const override { return "physics"; }

  // Called by colliders and rigidbodies as they enter and leave the world (internal).
  void add_collider(Collider& c);
  // report = false: the World is being torn down, so nobody hears trigger exits.
  void remove_collider(Collider& c, bool report = true);
  void add_body(Rigidbody& b);
  void remove_body(Rigidbody& b, bool report = true);
  // Bodies of one non-zero group never touch each other (a ragdoll's limbs).
  void set_collision_group(Rigidbody& b, uint64_t group);
  // Pins `child` to `parent` at the child's origin while both are dynamic (ragdoll joints).
  void link_bodies(Rigidbody& child, Rigidbody& parent);

  struct Impl;

 private:
  bool refuse_in_callbacks(const char* what) const;
  // Inside contact callbacks a collider or body that comes on joins (or going off leaves) after
  // them; true when the change was deferred.
  template <class C>
  bool defer_in_callbacks(C& component, const char* what, bool joining);
  void ensure_synced();

  World& world_;
  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, -9.81f, 0};
  uint32_t ignore_[32] = {};  // bit b of ignore_[a]: layers a and b do not collide
  bool merge_static_ = false;
  bool in_callbacks_ = false;
  uint64_t pose_reads_ = 0;
};

}  // namespace sl
