/*
 * Owns the Detour mesh, query and crowd, and moves the agents' transforms with them. Activating a
 * scene builds the mesh from its sources and then a crowd that the registered agents join. Agents
 * are known to the crowd by a handle of slot index and generation, which goes stale when they
 * leave or the crowd is replaced, while their registration and destination survive a rebuild. On
 * each tick after_update sends changed parameters, steps the crowd and writes the resulting
 * positions back to the transforms.
 */
#include "engine/nav/navigation.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/detail/nav_build.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"

namespace sl {
namespace {

constexpr int k_max_path = 256;
constexpr int k_first_capacity = 64;
constexpr float k_arrive = 0.05f;       // metres: close enough when no stopping distance is set
constexpr float k_max_substep = 0.05f;  // seconds: long frames are split so steering stays stable
constexpr float k_teleport = 1e-3f;     // metres: a transform moved by more than this was moved by hand
// A box around the agent's foot, 2 m wide and deep and 4 m tall in all, so height may be off by
// more than the sideways position.
const float k_placement[3] = {1, 2, 1}; // half extents searched when an agent joins, metres
constexpr float k_inf = std::numeric_limits<float>::infinity();

Vec3 to_vec(const float* p) { return Vec3(p[0], p[1], p[2]); }

// The states between asking for a target and having a path to it. A failed request is not pending.
bool pending_state(unsigned char s) {
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// Slot i describes crowd agent i, so the slots and the crowd must be filled, emptied and resized
// together.
struct Navigation::Impl {
  // The generation rises when an agent leaves. A handle {3, 1} stops matching once slot 3 is at
  // generation 2, even if another agent sits there by then.
  struct Slot {
    uint32_t generation = 1;
    bool used = false;
    Ref<NavMeshAgent> owner;
  };
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  int polygons = 0;
  // The number of occupied slots; join_crowd compares it with the slot count to decide when to
  // grow.
  int used = 0;
  std::vector<Slot> slots;

  ~Impl() { clear(); }
  // The crowd and the query point into the mesh, so they are freed before it. Detour's free
  // functions accept null, which lets this run on a half-built state too.
  void clear() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    polygons = 0;
    drop_slots();
  }
  // Every handed-out handle goes stale.
  void drop_slots() {
    for (Slot& s : slots) {
      ++s.generation;
      s.used = false;
      s.owner = nullptr;
    }
    used = 0;
  }
  bool owns(const NavAgentHandle& h) const {
    // Without a crowd no handle counts as owned. The range test must stay before the indexing, as
    // a handle may come from a larger crowd.
    return crowd && h.valid() && size_t(h.index) < slots.size() && slots[h.index].generation == h.generation;
  }
  const dtCrowdAgent* agent(const NavAgentHandle& h) const { return owns(h) ? crowd->getAgent(h.index) : nullptr; }
  dtCrowdAgent* edit(const NavAgentHandle& h) { return owns(h) ? crowd->getEditableAgent(h.index) : nullptr; }
  // The nearest mesh point within the half extents, or none.
  std::optional<std::pair<dtPolyRef, Vec3>> nearest(Vec3 p, const float* half) const {
    if (!query) return std::nullopt;
    dtPolyRef ref = 0;
    float out[3];
    // Detour reports success with a zero reference when the box holds no polygon, so the status
    // alone is not enough.
    if (dtStatusFailed(query->findNearestPoly(&p.x, half, &filter, &ref, out)) || !ref) return std::nullopt;
    return std::make_pair(ref, to_vec(out));
  }
};

Navigation::Navigation(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}
Navigation::~Navigation() = default;

bool Navigation::has_mesh() const { return impl_->mesh != nullptr; }
int Navigation::polygon_count() const { return impl_->polygons; }
int Navigation::agent_count() const {
  // Counted from the crowd itself, so an agent left behind in it shows.
  int n = 0;
  if (impl_->crowd)
    for (int i = 0; i < impl_->crowd->getAgentCount(); ++i) n += impl_->crowd->getAgent(i)->active ? 1 : 0;
  return n;
}

void Navigation::on_scene_activated() {
  // A scene without sources loses the old mesh quietly; calling rebuild would ask the builder for
  // a mesh from no boxes.
  if (world_.find_components<NavMeshSource>().empty()) return drop_mesh();
  rebuild();
}

// The old mesh goes first, so a failed build leaves none. If only the crowd fails, the result is
// also false, but mesh and query stay and path queries still work.
bool Navigation::rebuild() {
  drop_mesh();
  std::vector<detail::NavBox> boxes;
  for (NavMeshSource* s : world_.find_components<NavMeshSource>()) {
    // A disabled source gives neither ground nor obstacle.
    if (!s->enabled()) continue;
    detail::NavBox b;
    s->world_corners(b.corners);
    b.walkable = s->walkable;
    boxes.push_back(b);
  }
  std::string error;
  impl_->mesh = detail::build_nav_mesh(boxes, settings_, impl_->polygons, error);
  if (!impl_->mesh) {
    log::warnf("scene '{}': no navigation mesh: {}", world_.active_scene(), error);
    return false;
  }
  impl_->query = dtAllocNavMeshQuery();
  if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 2048))) {
    log::errorf("scene '{}': out of memory for navigation queries", world_.active_scene());
    impl_->clear();
    return false;
  }
  // Doubles until every member fits: 64 members keep 64 places, 65 get 128.
  int capacity = k_first_capacity;
  while (capacity < int(members_.size())) capacity *= 2;
  return make_crowd(capacity);
}

// Replaces the crowd and lets every member join again from its transform's position. It serves
// both the first build and growth from join_crowd. Old handles are cleared first, since they index
// the freed crowd; destinations are kept and requested again on joining. On failure there is no
// crowd and the agents stand still.
bool Navigation::make_crowd(int capacity) {
  dtFreeCrowd(impl_->crowd);
  impl_->crowd = nullptr;
  for (auto& m : members_)
    if (m) m->handle_ = {};
  impl_->drop_slots();
  // The crowd is set up for a largest agent radius, so the widest member counts: with a settings
  // radius of 0.6 and members of 0.5 and 2, it is 2.
  float max_radius = std::max(1.0f, settings_.agent_radius);
  for (auto& m : members_)
    if (m) max_radius = std::max(max_radius, m->radius);
  dtCrowd* crowd = dtAllocCrowd();
  if (!crowd || !crowd->init(capacity, max_radius, impl_->mesh)) {
    dtFreeCrowd(crowd);
    log::errorf("scene '{}': out of memory for {} navigation agents", world_.active_scene(), capacity);
    return false;
  }
  // Medium-quality adaptive sampling: good enough steering around neighbours at a fraction of the cost.
  dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 5;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 2;
  crowd->setObstacleAvoidanceParams(0, &avoid);
  // Crowd and slots must both be in place before the loop below, because join_crowd reads them.
  impl_->crowd = crowd;
  impl_->slots.resize(size_t(capacity));
  std::erase_if(members_, [](const Ref<NavMeshAgent>& m) { return !m; });
  // Runs over a copy because join_crowd can call make_crowd, which erases from members_. Agents
  // that joined in such a nested call return early here.
  for (auto& m : std::vector<Ref<NavMeshAgent>>(members_))
    if (m) join_crowd(*m);
  return true;
}

// ---------------------------------------------------------------- queries

std::optional<Vec3> Navigation::sample_position(Vec3 point, float max_distance) const {
  // Written as a negation so that NaN is refused along with negative distances.
  if (!(max_distance >= 0)) return std::nullopt;
  const float half[3] = {max_distance, max_distance, max_distance};
  auto hit = impl_->nearest(point, half);
  // The search covers a box, whose corners lie farther away than its half extent. With a limit of
  // 4 m, a hit offset by 3 m in both x and z is inside the box but 4.24 m away, and is refused.
  if (!hit || distance(hit->second, point) > max_distance) return std::nullopt;
  return hit->second;
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls a straight
// line through that chain to get the corners. On failure the output is empty, not left as it was.
bool Navigation::calculate_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
  corners.clear();
  const float half[3] = {k_snap_distance, k_snap_distance, k_snap_distance};
  auto a = impl_->nearest(from, half);
  auto b = impl_->nearest(to, half);
  if (!a || !b) return false;
  dtPolyRef polys[k_max_path];
  int n = 0;
  // findPath also succeeds with a partial path toward an unreachable or too distant goal.
  // Comparing the last polygon with the goal's rejects those.
  if (dtStatusFailed(impl_->query->findPath(a->first, b->first, &a->second.x, &b->second.x, &impl_->filter, polys, &n, k_max_path)) ||
      n == 0 || polys[n - 1] != b->first)
    return false;
  float pts[k_max_path * 3];
  int count = 0;
  if (dtStatusFailed(impl_->query->findStraightPath(&a->second.x, &b->second.x, polys, n, pts, nullptr, nullptr, &count, k_max_path)))
    return false;
  for (int i = 0; i < count; ++i) corners.push_back(to_vec(pts + i * 3));
  return true;
}

// ---------------------------------------------------------------- scene section

namespace {
// One row serves both check_section and apply_section, so a setting added to the table is checked
// and applied. min_inclusive tells whether the lower bound itself is allowed: a radius of 0 is, a
// height of 0 is not.
struct SettingKey {
  const char* name;
  float NavBuildSettings::*member;
  float min;
  bool min_inclusive;
  float max;
};
constexpr SettingKey k_keys[] = {
    {"agent_radius", &NavBuildSettings::agent_radius, 0, true, 50},
    {"agent_height", &NavBuildSettings::agent_height, 0, false, 100},
    {"max_climb", &NavBuildSettings::max_climb, 0, true, 100},
    {"max_slope", &NavBuildSettings::max_slope, 0, true, 90},
    {"cell_size", &NavBuildSettings::cell_size, 0.01f, true, 10},
    {"cell_height", &NavBuildSettings::cell_height, 0.01f, true, 10},
};
}  // namespace

// Collects an error for each bad key instead of ending at the first, and leaves the current
// settings alone.
void Navigation::check_section(const std::string&, const Json& value, std::vector<std::string>& errors) const {
  if (!value.is_object()) {
    errors.push_back("expected an object of build settings");
    return;
  }
  for (auto it = value.begin(); it != value.end(); ++it) {
    const SettingKey* k = std::find_if(std::begin(k_keys), std::end(k_keys), [&](const SettingKey& x) { return it.key() == x.name; });
    if (k == std::end(k_keys)) {
      errors.push_back(fmt::format("{}: unknown setting", it.key()));
      continue;
    }
    if (!it.value().is_number()) {
      errors.push_back(fmt::format("{}: expected a number", it.key()));
      continue;
    }
    // Compared as double against float bounds. 0.01f is slightly below 0.01 when widened, so a
    // cell size of exactly 0.01 passes.
    double v = it.value().get<double>();
    bool low = k->min_inclusive ? v < k->min : v <= k->min;
    if (low || v > k->max)
      errors.push_back(fmt::format("{}: {} is out of range ({} {} .. {})", it.key(), v, k->min_inclusive ? "from" : "above", k->min, k->max));
  }
}

// Members stay registered and keep their destinations, so the next crowd picks them up and they
// walk on.
void Navigation::drop_mesh() {
  for (auto& m : members_)
    if (m) m->handle_ = {};
  impl_->clear();
}

// Sections are applied as a scene activates, before its agents wake: the old mesh goes now so
// they do not join it on the way to the new one.
void Navigation::apply_section(const std::string&, const Json& value) {
  drop_mesh();
  // Starting from the defaults keeps a value of the previous scene from lingering when the new
  // section omits that key.
  settings_ = {};
  for (const SettingKey& k : k_keys)
    if (value.contains(k.name)) settings_.*k.member = value[k.name].get<float>();
}

void Navigation::reset_section(const std::string&) {
  drop_mesh();
  settings_ = {};
}

Json Navigation::dump() const { return Json{{"polygons", impl_->polygons}, {"agents", agent_count()}}; }

// ---------------------------------------------------------------- agents

void Navigation::agent_enabled(NavMeshAgent& agent) {
  // Registering comes before joining: a full crowd is rebuilt from members_, and the new agent
  // must be in it. It also lets an agent enabled before the mesh exists join once a crowd is made.
  if (std::find(members_.begin(), members_.end(), Ref<NavMeshAgent>(&agent)) == members_.end()) members_.push_back(&agent);
  if (impl_->crowd) join_crowd(agent);
}

void Navigation::agent_disabled(NavMeshAgent& agent) {
  leave_crowd(agent);
  std::erase_if(members_, [&](const Ref<NavMeshAgent>& m) { return !m || m.get() == &agent; });
}

// Places the agent on the mesh and gives it a handle. The result tells whether it is in the crowd,
// so it is also true for one already there.
bool Navigation::join_crowd(NavMeshAgent& a) {
  if (!impl_->crowd || impl_->owns(a.handle_)) return impl_->owns(a.handle_);
  if (impl_->used >= int(impl_->slots.size())) {
    // Full: a crowd twice the size takes every member again, this one included.
    make_crowd(int(impl_->slots.size()) * 2);
    // make_crowd has already tried to join this agent in its own loop, so the handle holds the
    // outcome.
    return impl_->owns(a.handle_);
  }
  // The object floats base_offset above the mesh, so the search starts below it: at height 3 with
  // an offset of 1 it starts from 2.
  Vec3 foot = a.transform().position() - Vec3(0, a.base_offset, 0);
  auto hit = impl_->nearest(foot, k_placement);
  if (!hit) {
    log::warnf("{}: NavMeshAgent is not close enough to the navigation mesh", world_.path_of(a.object()));
    // The agent remains a member without a handle, and is tried again when a crowd is next made.
    return false;
  }
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  // A stopped agent gets a top speed of zero, which brakes it without losing its path.
  p.maxSpeed = a.stopped_ ? 0 : a.speed;
  // Both ranges follow the radius: 0.5 gives 6 m and 15 m. after_update uses the same factors when
  // the radius changes, so keep the two places equal.
  p.collisionQueryRange = a.radius * 12;
  p.pathOptimizationRange = a.radius * 30;
  p.separationWeight = 2;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  int idx = impl_->crowd->addAgent(&hit->second.x, &p);
  if (idx < 0) {
    log::errorf("{}: the navigation crowd refused the agent", world_.path_of(a.object()));
    return false;
  }
  Impl::Slot& slot = impl_->slots[size_t(idx)];
  slot.owner = &a;
  slot.used = true;
  a.handle_ = {idx, slot.generation};
  ++impl_->used;
  // The order (speed, acceleration, radius, height) must match the want array in after_update, or
  // parameters would be sent again needlessly or missed.
  a.applied_[0] = p.maxSpeed;
  a.applied_[1] = a.acceleration;
  a.applied_[2] = a.radius;
  a.applied_[3] = a.height;
  a.coasting_ = false;
  Vec3 placed = hit->second + Vec3(0, a.base_offset, 0);
  a.transform().set_position(placed);
  // Read back from the transform, because after_update compares this with a later reading to
  // notice moves by hand.
  a.last_written_ = a.transform().position();
  a.written_ = true;
  // A destination kept through a rebuild or a move by hand needs a new request, as the new crowd
  // agent knows nothing of it.
  if (a.has_destination_) request_target(a);
  return true;
}

// Does nothing to the crowd for an agent that is not in it, so callers need not check. The
// destination is kept; callers that want it gone clear it themselves.
void Navigation::leave_crowd(NavMeshAgent& a) {
  if (impl_->owns(a.handle_)) {
    Impl::Slot& slot = impl_->slots[size_t(a.handle_.index)];
    impl_->crowd->removeAgent(a.handle_.index);
    ++slot.generation;
    slot.used = false;
    slot.owner = nullptr;
    --impl_->used;
  }
  a.handle_ = {};
  a.coasting_ = false;
}

// Searches the polygon again rather than storing it, since the mesh may have been rebuilt since
// the destination was chosen. The crowd finds the path in later updates, so it is pending at
// first.
void Navigation::request_target(NavMeshAgent& a) {
  const float half[3] = {k_snap_distance, k_snap_distance, k_snap_distance};
  auto hit = impl_->nearest(a.destination_, half);
  if (!impl_->owns(a.handle_) || !hit) return;
  impl_->crowd->requestMoveTarget(a.handle_.index, hit->first, &hit->second.x);
  a.arrived_ = false;
  a.coasting_ = false;
}

bool Navigation::agent_set_destination(NavMeshAgent& a, Vec3 target) {
  if (!impl_->owns(a.handle_)) return false;
  const float half[3] = {k_snap_distance, k_snap_distance, k_snap_distance};
  auto hit = impl_->nearest(target, half);
  // Every test comes before the first write, so a refused target leaves the old destination and
  // path as they were.
  if (!hit || distance(hit->second, target) > k_snap_distance) return false;
  a.destination_ = hit->second;
  a.has_destination_ = true;
  request_target(a);
  return true;
}

void Navigation::agent_reset_path(NavMeshAgent& a) {
  if (impl_->owns(a.handle_)) impl_->crowd->resetMoveTarget(a.handle_.index);
  a.has_destination_ = false;
  a.arrived_ = false;
  a.coasting_ = false;
}

// Leaves and joins again to start with a fresh path and velocity. A refused position changes
// nothing.
bool Navigation::agent_warp(NavMeshAgent& a, Vec3 position) {
  const float half[3] = {k_snap_distance, k_snap_distance, k_snap_distance};
  auto hit = impl_->nearest(position, half);
  if (!impl_->crowd || !hit) return false;
  leave_crowd(a);
  // Must be cleared before join_crowd, which would otherwise request the old destination again.
  a.has_destination_ = false;
  a.arrived_ = false;
  a.transform().set_position(hit->second + Vec3(0, a.base_offset, 0));
  // A disabled agent only has its transform moved; it joins when enabled.
  if (a.is_active_and_enabled()) return join_crowd(a);
  return true;
}

// Only the flag changes here; the next after_update sees the differing speed and sends it to the
// crowd.
void Navigation::agent_set_stopped(NavMeshAgent& a, bool stopped) { a.stopped_ = stopped; }

// Sums the path's corners where a path is known, and measures a straight line after arrival or
// while coasting.
float Navigation::agent_remaining_distance(const NavMeshAgent& a) const {
  const dtCrowdAgent* ag = impl_->agent(a.handle_);
  if (!ag) return k_inf;
  Vec3 pos = to_vec(ag->npos);
  if (a.arrived_) return distance(pos, a.destination_);
  if (!a.has_destination_) return k_inf;
  // Coasting has replaced the crowd's target with a velocity, so there is no valid target state to
  // go by.
  if (a.coasting_) return distance(pos, a.destination_);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return k_inf;
  if (ag->ncorners == 0) return distance(pos, to_vec(ag->corridor.getTarget()));
  // From the origin with corners (3,0,0) and (3,0,4) the sum is 3 + 4 = 7.
  float d = 0;
  Vec3 prev = pos;
  for (int i = 0; i < ag->ncorners; ++i) {
    Vec3 c = to_vec(ag->cornerVerts + i * 3);
    d += distance(prev, c);
    prev = c;
  }
  // The crowd keeps just the next few corners. This flag on the last one means they reach the
  // path's end and the sum is complete.
  if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) return d;
  // The corners stop short of the end: walk the whole corridor.
  float pts[k_max_path * 3];
  int count = 0;
  if (dtStatusFailed(impl_->query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(),
                                                    pts, nullptr, nullptr, &count, k_max_path)))
    return d;
  d = 0;
  prev = pos;
  for (int i = 0; i < count; ++i) {
    d += distance(prev, to_vec(pts + i * 3));
    prev = to_vec(pts + i * 3);
  }
  return d;
}

bool Navigation::agent_path_pending(const NavMeshAgent& a) const {
  const dtCrowdAgent* ag = impl_->agent(a.handle_);
  return ag && a.has_destination_ && !a.coasting_ && pending_state(ag->targetState);
}

bool Navigation::agent_has_path(const NavMeshAgent& a) const {
  const dtCrowdAgent* ag = impl_->agent(a.handle_);
  // Coasting counts as following a path although the crowd then steers by velocity and its target
  // state is no longer valid.
  return ag && a.has_destination_ && !a.arrived_ && (a.coasting_ || ag->targetState == DT_CROWDAGENT_TARGET_VALID);
}

bool Navigation::agent_on_mesh(const NavMeshAgent& a) const {
  const dtCrowdAgent* ag = impl_->agent(a.handle_);
  // An agent crossing an off-mesh connection, or in an invalid state, counts as off the mesh.
  return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

Vec3 Navigation::agent_velocity(const NavMeshAgent& a) const {
  const dtCrowdAgent* ag = impl_->agent(a.handle_);
  return ag ? to_vec(ag->vel) : Vec3(0);
}

// ---------------------------------------------------------------- the crowd's tick

void Navigation::after_update() {
  const float dt = world_.time().delta_time;
  dtCrowd* crowd = impl_->crowd;
  // A paused frame has a zero delta and moves nothing.
  if (!crowd || !(dt > 0)) return;
  auto& slots = impl_->slots;
  // Collected now and handled after the loop: rejoining can put an agent in a later slot, where
  // this loop would meet it again.
  std::vector<NavMeshAgent*> moved_by_hand;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].used) continue;
    NavMeshAgent* a = slots[i].owner.get();
    if (!a) {
      // Freed without on_disable (should not happen): free the slot so nobody else is steered by it.
      crowd->removeAgent(int(i));
      ++slots[i].generation;
      slots[i].used = false;
      slots[i].owner = nullptr;
      --impl_->used;
      continue;
    }
    dtCrowdAgent* ag = crowd->getEditableAgent(int(i));
    if (a->written_ && distance(a->transform().position(), a->last_written_) > k_teleport) {
      moved_by_hand.push_back(a);
      continue;
    }
    float want[4] = {a->stopped_ ? 0 : a->speed, a->acceleration, a->radius, a->height};
    // Parameters are sent only when a public field or the stopped flag has changed since the last
    // time.
    if (!std::equal(want, want + 4, a->applied_)) {
      dtCrowdAgentParams p = ag->params;
      p.maxSpeed = want[0];
      p.maxAcceleration = want[1];
      p.radius = want[2];
      p.height = want[3];
      p.collisionQueryRange = want[2] * 12;
      p.pathOptimizationRange = want[2] * 30;
      crowd->updateAgentParameters(int(i), &p);
      std::copy(want, want + 4, a->applied_);
    }
    // Coasting starts only once the end is the last visible corner. With a radius of 0.5 and no
    // stopping distance that is within 1 m of it.
    if (!a->auto_braking && a->has_destination_ && !a->arrived_ && !a->coasting_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) &&
        agent_remaining_distance(*a) <= a->radius * 2 + a->stopping_distance)
      a->coasting_ = true;  // the crowd brakes inside two radii of the end; steer by velocity instead
    // Repeated each frame so that the direction, the speed and the stopped flag stay current.
    if (a->coasting_) {
      Vec3 to = a->destination_ - to_vec(ag->npos);
      to.y = 0;
      Vec3 v = a->stopped_ ? Vec3(0) : normalized(to) * a->speed;
      crowd->requestMoveVelocity(int(i), &v.x);
    }
  }
  // A transform set by game code is a warp that keeps the destination.
  for (NavMeshAgent* a : moved_by_hand) {
    bool had = a->has_destination_;
    // Leaving first frees a slot, so the join finds room and does not replace the crowd, which
    // would leave the local crowd pointer dangling.
    leave_crowd(*a);
    a->has_destination_ = had;
    join_crowd(*a);
  }

  // A frame of 0.12 s becomes three steps of 0.04 s; one of 0.016 s stays a single step.
  int steps = std::max(1, int(std::ceil(dt / k_max_substep)));
  for (int s = 0; s < steps; ++s) crowd->update(dt / float(steps), nullptr);

  for (size_t i = 0; i < slots.size(); ++i) {
    NavMeshAgent* a = slots[i].owner.get();
    if (!a) continue;
    dtCrowdAgent* ag = crowd->getEditableAgent(int(i));
    if (a->has_destination_ && !a->arrived_ && (a->coasting_ || ag->targetState == DT_CROWDAGENT_TARGET_VALID)) {
      float left = agent_remaining_distance(*a);
      bool passed = false;
      if (a->coasting_) {
        Vec3 to = a->destination_ - to_vec(ag->npos);
        to.y = 0;
        // Moving away from the destination means it was overshot. At 10 m/s a 0.05 s step covers
        // 0.5 m, far more than k_arrive, so the distance test alone could miss it.
        passed = glm::dot(to, to_vec(ag->vel)) < 0;
      }
      if (left <= std::max(a->stopping_distance, k_arrive) || passed) {
        crowd->resetMoveTarget(int(i));
        // Clearing the velocities halts the agent at once; otherwise it would slide on while
        // slowing down.
        for (float* v : {ag->vel, ag->dvel, ag->nvel}) v[0] = v[1] = v[2] = 0;
        // With arrived_ set, the remaining distance stays a real length instead of turning to
        // infinity as the destination is dropped.
        a->arrived_ = true;
        a->has_destination_ = false;
        a->coasting_ = false;
      }
    }
    Transform& t = a->transform();
    t.set_position(to_vec(ag->npos) + Vec3(0, a->base_offset, 0));
    a->last_written_ = t.position();
    a->written_ = true;
    if (a->update_rotation) {
      Vec3 v(ag->vel[0], 0, ag->vel[2]);
      // The length is squared, so below 0.1 m/s the object keeps its facing instead of turning to
      // a jittery direction. At 120 degrees per second a 0.05 s frame turns it by 6 degrees at
      // most.
      if (glm::dot(v, v) > 0.01f) t.set_rotation(rotate_towards(t.rotation(), look_rotation(v), a->angular_speed * dt));
    }
  }
}

}  // namespace sl
