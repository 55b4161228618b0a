#pragma once
// Navigation: one navigation mesh per scene, built from the active NavMeshSource boxes when the
// scene activates, with path queries and a crowd that moves every NavMeshAgent after update.
// Scene section "navigation": {"agent_radius", "agent_height", "max_climb", "max_slope",
// "cell_size", "cell_height"} (metres and degrees); a scene without it uses the defaults.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/service.h"

namespace sl {

class NavMeshAgent;

// How the mesh is voxelised; the defaults suit a soldier-sized agent.
struct NavBuildSettings {
  float agent_radius = 0.4f;  // metres kept clear of walls and obstacles
  float agent_height = 1.8f;  // metres of headroom needed
  float max_climb = 0.4f;     // highest step walked up, metres
  float max_slope = 45;       // steepest walkable ground, degrees (0..90)
  float cell_size = 0.2f;     // horizontal voxel size, metres
  float cell_height = 0.1f;   // vertical voxel size, metres
};

// A crowd slot with the generation it was handed out in; slots are reused once freed.
struct NavAgentHandle {
  int index = -1;
  uint32_t generation = 0;
  bool valid() const { return index >= 0; }
};

class Navigation final : public Service {
 public:
  explicit Navigation(World& world);
  ~Navigation() override;

  // Builds the mesh again from the active sources and puts every enabled agent back on it
  // (their destinations are asked again). False, with a warning, when sources gave no mesh.
  bool rebuild();
  bool has_mesh() const;
  int polygon_count() const;  // 0 without a mesh
  int agent_count() const;    // agents in the crowd
  const NavBuildSettings& settings() const { return settings_; }
  // Takes effect at the next rebuild.
  void set_settings(const NavBuildSettings& s) { settings_ = s; }

  // The nearest point on the mesh within max_distance metres of point; none without a mesh.
  std::optional<Vec3> sample_position(Vec3 point, float max_distance) const;
  // Corners of the shortest path, from the mesh point under `from` to the one under `to` (each
  // within k_snap_distance). False, with corners empty, when an end is off the mesh or the path
  // cannot reach `to`.
  bool calculate_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;

  static constexpr float k_snap_distance = 4;  // metres searched for the mesh around a destination

  // ---- Service
  void after_update() override;
  void on_scene_activated() override;
  std::vector<std::string> scene_sections() const override { return {"navigation"}; }
  void check_section(const std::string& key, const Json& value, std::vector<std::string>& errors) const override;
  void apply_section(const std::string& key, const Json& value) override;
  void reset_section(const std::string& key) override;
  Json dump() const override;
  const char* name() const override { return "navigation"; }

 private:
  friend class NavMeshAgent;
  struct Impl;

  // Called by NavMeshAgent.
  void agent_enabled(NavMeshAgent& agent);
  void agent_disabled(NavMeshAgent& agent);
  bool agent_set_destination(NavMeshAgent& agent, Vec3 target);
  void agent_reset_path(NavMeshAgent& agent);
  bool agent_warp(NavMeshAgent& agent, Vec3 position);
  void agent_set_stopped(NavMeshAgent& agent, bool stopped);
  float agent_remaining_distance(const NavMeshAgent& agent) const;
  bool agent_path_pending(const NavMeshAgent& agent) const;
  bool agent_has_path(const NavMeshAgent& agent) const;
  bool agent_on_mesh(const NavMeshAgent& agent) const;
  Vec3 agent_velocity(const NavMeshAgent& agent) const;

  bool join_crowd(NavMeshAgent& agent);
  void leave_crowd(NavMeshAgent& agent);
  bool make_crowd(int capacity);
  void drop_mesh();
  void request_target(NavMeshAgent& agent);

  World& world_;
  NavBuildSettings settings_;
  std::unique_ptr<Impl> impl_;
  std::vector<Ref<NavMeshAgent>> members_;  // enabled agents, in the crowd or waiting for a mesh
};

}  // namespace sl
