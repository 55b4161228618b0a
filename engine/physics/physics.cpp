/*
 * Runs a Bullet world behind the Collider and Rigidbody components and keeps the two in step. A
 * collider's slot places its shape in a body's compound, in a collision object of its own, or in a
 * merged set for its layer. A sync pushes moved poses, and before a step also changed fields, into
 * Bullet; the step writes poses and velocities back and turns contacts into enter and exit events.
 * Passes that touch Bullet's structures sort by registration order, so results repeat. Colliders
 * and bodies that come or go inside a contact callback wait until the callbacks are done.
 */
#include "engine/physics/physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace sl {

namespace {

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 sl3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
// The Quat constructor takes w first, while Bullet takes it last.
Quat slq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform bt_pose(const Vec3& p, const Quat& q) { return btTransform(bt(q), bt(p)); }

bool near(const Vec3& a, const Vec3& b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-6f))); }
bool near(const Quat& a, const Quat& b) {
  auto close = [](const Quat& x, const Quat& y) {
    return std::abs(x.x - y.x) < 1e-6f && std::abs(x.y - y.y) < 1e-6f && std::abs(x.z - y.z) < 1e-6f && std::abs(x.w - y.w) < 1e-6f;
  };
  // q and -q are the same rotation, so either match counts; without the second test a sign flip
  // would look like a turn.
  return close(a, b) || close(a, -b);
}

// Bullet damping is the fraction of velocity lost per second; drag is per-step v /= 1 + drag * dt.
float damping_of(float drag) {
  if (drag <= 0) return 0;
  // The per-step factor is raised to the number of steps in a second, giving the part of the
  // velocity kept after one second. With drag 1 and a step of 0.02 s, (1 / 1.02)^50 is about 0.37,
  // so the damping is about 0.63.
  return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * Time::k_fixed_delta), 1.0f / Time::k_fixed_delta), 0.0f, 1.0f);
}

// Accurate rays against convex shapes; triangle surfaces are one-sided.
constexpr unsigned k_ray_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest | btTriangleRaycastCallback::kF_FilterBackfaces;
constexpr float k_touch = 1e-3f;  // metres: contact points closer than this count as touching

}  // namespace

namespace detail {

// The two merged kinds stand for the same colliders. The collision filter turns away merged and
// the ray callback turns away merged_solid, so a collider is not found twice.
enum class ProxyKind { own, body, merged, merged_solid };
struct BodySlot;
struct MergedSet;

// What a Bullet collision object stands for; its user pointer.
struct Proxy {
  ProxyKind kind = ProxyKind::own;
  ColliderSlot* collider = nullptr;  // own
  BodySlot* body = nullptr;          // body, or the body an own trigger rides on
  MergedSet* merged = nullptr;
  int layer = 0;
  bool moving = false;   // dynamic or kinematic
  bool dynamic = false;
  bool trigger = false;
  // Two proxies with the same non-zero group do not collide; 0 means no group.
  uint64_t group = 0;
};

// The fields a shape was built from, so a change made by the game is noticed without a copy.
struct ShapeKey {
  // A mesh's triangles are not part of the key; they are compared against the copy in
  // ColliderSlot::mesh.
  Collider::Kind kind = Collider::Kind::box;
  bool trigger = false;
  Vec3 center{0};
  Vec3 scale{1};
  Vec3 dims{0};  // box size; sphere (radius); capsule (radius, height, direction)
};

// A settled slot has one home: a body's compound (host), its own object (own_in_world) or a merged
// set (merged). Bullet objects, the touching pairs and the component hold its address, so a slot
// lives behind a unique_ptr and is not moved.
struct ColliderSlot {
  Collider* c = nullptr;
  uint64_t order = 0;  // registration order, ties after serials
  std::unique_ptr<btCollisionShape> shape;
  // Bullet's vertex array points into these two buffers without copying them, so they must not be
  // resized while the shape is in use.
  std::vector<btScalar> mesh_vertices;
  std::vector<int> mesh_indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh_iface;
  ShapeKey key;
  std::unique_ptr<TriangleMesh> mesh;  // a mesh collider's triangles as built
  Vec3 scale{1};                       // lossy scale at the last pose read
  std::unique_ptr<btCollisionObject> own;
  bool own_in_world = false;
  Proxy proxy;
  BodySlot* host = nullptr;  // a child of this body's compound
  MergedSet* merged = nullptr;
  Vec3 pos{0};
  Quat rot{1, 0, 0, 0};
  int layer = 0;
  Vec3 dims{0};  // box half extents; sphere (r); capsule (r, half segment); scale applied
  int axis = 1;  // capsule axis
};

// Bullet keeps pointers to the compound, the motion state and the proxy, so the slot must stay at
// one address. The body is in the Bullet world only while its compound has at least one child.
struct BodySlot {
  Rigidbody* rb = nullptr;
  btCompoundShape compound{true, 0};
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  Proxy proxy;
  std::vector<ColliderSlot*> children;
  std::vector<ColliderSlot*> riders;  // triggers in the world on their own objects, moving with it
  bool in_world = false;
  // Set whenever the compound's children change, since the inertia is computed from them.
  bool mass_dirty = true;
  // Field values last pushed to Bullet, so changes made by the game are noticed.
  float mass = -1, drag = -1, angular_drag = -1;
  bool kinematic = false, gravity = true, flags_set = false;
  Vec3 velocity{0}, angular_velocity{0};
  Vec3 pos{0};
  Quat rot{1, 0, 0, 0};
  uint32_t version = 0;   // the transform's world version when pos and rot were last compared
  Vec3 step_velocity{0};  // before the last step, for collision reports
  // A requested move waits here until the next sync, which writes it to the transform and clears
  // it.
  std::optional<Vec3> move_pos;
  std::optional<Quat> move_rot;
};

// The static boxes and meshes of one layer: one BVH triangle mesh that only rays see, and one
// static compound of the members' own shapes that only contacts see (exact box contacts).
struct MergedSet {
  int layer = 0;
  std::vector<ColliderSlot*> members;
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  // One entry per triangle in index order, which is how a ray's triangle number leads back to a
  // collider.
  std::vector<ColliderSlot*> triangle_owner;
  std::unique_ptr<btTriangleIndexVertexArray> iface;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  std::unique_ptr<btCollisionObject> object;
  Proxy proxy;
  std::unique_ptr<btCompoundShape> solid;
  std::unique_ptr<btCollisionObject> solid_object;
  Proxy solid_proxy;
  bool dirty = false;
};

}  // namespace detail

using detail::BodySlot;
using detail::ColliderSlot;
using detail::MergedSet;
using detail::Proxy;
using detail::ProxyKind;
using detail::ShapeKey;

namespace {

Proxy* proxy_of(const btCollisionObject* o) { return o ? static_cast<Proxy*>(o->getUserPointer()) : nullptr; }

uint64_t serial_of(const ColliderSlot* s) { return s->c->object().serial(); }
// Creation order of the objects, then registration order for colliders on the same object, so
// sorted results do not depend on addresses.
bool slot_less(const ColliderSlot* a, const ColliderSlot* b) {
  uint64_t sa = serial_of(a), sb = serial_of(b);
  return sa != sb ? sa < sb : a->order < b->order;
}

// The comparison is by address, which is enough for lookup; reports are put in creation order
// later by sort_events.
struct PairKey {
  ColliderSlot* a;
  ColliderSlot* b;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};
// Bullet may list a pair either way round, and this gives both the same key.
PairKey make_pair_key(ColliderSlot* a, ColliderSlot* b) { return slot_less(a, b) ? PairKey{a, b} : PairKey{b, a}; }

// The order of the enumerators counts: it is the last tie-break in sort_events, so an exit comes
// before an enter of the same pair.
enum class EventKind { trigger_exit, trigger_enter, collision };
struct Event {
  EventKind kind;
  // Refs rather than pointers, because an earlier callback may destroy a collider before its event
  // is delivered.
  Ref<Collider> a, b;  // a's object comes first in creation order
  // Serials and registration orders are copied in, so sorting does not need the slots to exist any
  // more.
  uint64_t sa = 0, sb = 0, oa = 0, ob = 0;
  Vec3 va{0}, vb{0};
  std::vector<ContactPoint> contacts;  // seen from a: normals point toward a
};

}  // namespace

struct Physics::Impl {
  struct Filter : btOverlapFilterCallback {
    const Physics* physics = nullptr;
    // Bullet asks when two boxes begin to overlap and keeps the answer with the pair. A change of
    // layer, group or kinematic state therefore has to take the object out and add it again, or
    // refresh its broadphase entry.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      Proxy* a = proxy_of(static_cast<btCollisionObject*>(p0->m_clientObject));
      Proxy* b = proxy_of(static_cast<btCollisionObject*>(p1->m_clientObject));
      if (!a || !b) return true;
      // The merged mesh only serves rays; the merged compound serves contacts.
      if (a->kind == ProxyKind::merged || b->kind == ProxyKind::merged) return false;
      // Two resting things cannot start to touch, so static scenery costs no pairs with itself.
      if (!a->moving && !b->moving) return false;
      // Kinematic and static things only meet to report triggers.
      if (!a->dynamic && !b->dynamic && !a->trigger && !b->trigger) return false;
      // This keeps a trigger that rides on a body from reporting that same body.
      if (a->body && a->body == b->body) return false;
      if (a->group && a->group == b->group) return false;
      return !physics->get_ignore_layer_collision(a->layer, b->layer);
    }
  };

  // The world refers to the four objects declared before it, so they must be built first and
  // destroyed last; keep this order.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
  Filter filter;

  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<BodySlot>> bodies;
  std::map<int, std::unique_ptr<MergedSet>> merged;
  uint64_t next_order = 1;
  bool attach_dirty = true;
  std::set<PairKey> touching;  // pairs in contact after the last step
  std::vector<Event> events;
  std::vector<std::function<void()>> deferred;
  // Points at the flag in Physics, so deliver can raise it around the callbacks.
  bool* in_callbacks = nullptr;
  uint64_t* pose_reads = nullptr;
  // Keyed by handle rather than slot, so a group set while the body is out of the world is still
  // found by add_body.
  std::unordered_map<Handle, uint64_t> groups;  // rigidbody -> collision group
  // cs and ps are the slots the joint was built for. When they differ from the current ones, the
  // joint refers to bodies that are gone and must be built again.
  struct Link {
    Ref<Rigidbody> child, parent;
    BodySlot* cs = nullptr;
    BodySlot* ps = nullptr;
    std::unique_ptr<btPoint2PointConstraint> joint;
    bool in_world = false;
  };
  std::vector<Link> links;
  // Objects whose colliders moved, changed parent or layer since the last sync.
  MoveQueue moves;
  std::vector<BodySlot*> step_order;  // reused by every step
  std::vector<ColliderSlot*> drained, rehost;  // reused by every sync
  // Bodies whose pose was re-read after a step: their compounds' children are compared again.
  std::vector<BodySlot*> bodies_reread;

  // ---- shapes

  static ShapeKey key_of(const Collider& c, const Vec3& scale) {
    ShapeKey k;
    k.kind = c.kind();
    k.trigger = c.is_trigger;
    k.center = c.center;
    k.scale = scale;
    switch (k.kind) {
      case Collider::Kind::box: k.dims = static_cast<const BoxCollider&>(c).size; break;
      case Collider::Kind::sphere: k.dims.x = static_cast<const SphereCollider&>(c).radius; break;
      case Collider::Kind::capsule: {
        auto& cap = static_cast<const CapsuleCollider&>(c);
        k.dims = Vec3(cap.radius, cap.height, float(cap.direction));
        break;
      }
      case Collider::Kind::mesh: break;
    }
    return k;
  }

  static std::vector<float> signature(const Collider& c, const Vec3& scale) {
    std::vector<float> s{float(int(c.kind())), c.center.x, c.center.y, c.center.z, scale.x, scale.y, scale.z, c.is_trigger ? 1.0f : 0.0f};
    switch (c.kind()) {
      case Collider::Kind::box: {
        auto& b = static_cast<const BoxCollider&>(c);
        s.insert(s.end(), {b.size.x, b.size.y, b.size.z});
        break;
      }
      case Collider::Kind::sphere: s.push_back(static_cast<const SphereCollider&>(c).radius); break;
      case Collider::Kind::capsule: {
        auto& k = static_cast<const CapsuleCollider&>(c);
        s.insert(s.end(), {k.radius, k.height, float(k.direction)});
        break;
      }
      case Collider::Kind::mesh: {
        auto& m = static_cast<const MeshCollider&>(c).mesh;
        s.push_back(float(m.vertices.size()));
        for (auto& v : m.vertices) s.insert(s.end(), {v.x, v.y, v.z});
        for (int i : m.indices) s.push_back(float(i));
        break;
      }
    }
    return s;
  }

  // The old shape is freed at once, so it must already be out of any compound or collision object;
  // sync detaches the slot first for that reason.
  static void build_shape(ColliderSlot& s, const Vec3& scale) {
    const Collider& c = *s.c;
    s.shape.reset();
    s.mesh_iface.reset();
    switch (c.kind()) {
      case Collider::Kind::box: {
        // A flat box keeps a sliver of thickness. dims stores the same values, so the ray tests
        // here see the box that Bullet sees.
        Vec3 half = glm::max(glm::abs(static_cast<const BoxCollider&>(c).size * scale) * 0.5f, Vec3(1e-4f));
        s.shape = std::make_unique<btBoxShape>(bt(half));
        s.dims = half;
        break;
      }
      case Collider::Kind::sphere:
        s.dims = Vec3(std::max(1e-4f, static_cast<const SphereCollider&>(c).world_radius(scale)));
        s.shape = std::make_unique<btSphereShape>(s.dims.x);
        break;
      case Collider::Kind::capsule: {
        auto& k = static_cast<const CapsuleCollider&>(c);
        float r, h;
        k.world_dims(scale, r, h);
        r = std::max(r, 1e-4f);
        s.dims = Vec3(r, h, 0);
        s.axis = k.axis();
        // Bullet's capsule height leaves out the caps, so twice the half segment is passed: r =
        // 0.5 and h = 0.5 make a cylinder of 1 and a capsule 2 high.
        if (k.axis() == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, 2 * h);
        else if (k.axis() == 2) s.shape = std::make_unique<btCapsuleShapeZ>(r, 2 * h);
        else s.shape = std::make_unique<btCapsuleShape>(r, 2 * h);
        break;
      }
      case Collider::Kind::mesh: {
        auto& m = static_cast<const MeshCollider&>(c).mesh;
        s.mesh_vertices.clear();
        for (auto& v : m.vertices) {
          // Scale is baked into the vertices, so a change of scale means building the shape again.
          Vec3 p = v * scale;
          s.mesh_vertices.insert(s.mesh_vertices.end(), {p.x, p.y, p.z});
        }
        s.mesh_indices = m.indices;
        // A BVH cannot be built over no triangles; the empty shape lets the slot be attached like
        // the others.
        if (s.mesh_indices.empty()) {
          s.shape = std::make_unique<btEmptyShape>();
          break;
        }
        s.mesh_iface = std::make_unique<btTriangleIndexVertexArray>(int(s.mesh_indices.size() / 3), s.mesh_indices.data(), int(3 * sizeof(int)),
                                                                    int(m.vertices.size()), s.mesh_vertices.data(), int(3 * sizeof(btScalar)));
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.mesh_iface.get(), true);
        break;
      }
    }
    // resolve reads this pointer to get from a compound's child back to its collider.
    s.shape->setUserPointer(&s);
  }

  // ---- own objects

  void own_out(ColliderSlot& s) {
    // The body's rider list is updated, but proxy.body keeps its value; remove_body has to clear
    // it itself.
    if (s.own_in_world) {
      dyn.removeCollisionObject(s.own.get());
      if (s.proxy.body) std::erase(s.proxy.body->riders, &s);
    }
    s.own_in_world = false;
  }

  void own_in(ColliderSlot& s, BodySlot* rides_on) {
    if (!s.own) s.own = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.own;
    o.setCollisionShape(s.shape.get());
    o.setUserPointer(&s.proxy);
    // The proxy is filled afresh on each entry, so nothing is left over from an earlier carrier.
    s.proxy = {};
    s.proxy.kind = ProxyKind::own;
    s.proxy.collider = &s;
    s.proxy.layer = s.layer;
    s.proxy.trigger = s.c->is_trigger;
    s.proxy.body = rides_on;
    s.proxy.moving = rides_on != nullptr;
    s.proxy.group = rides_on ? rides_on->proxy.group : 0;
    // A rider follows the object's transform instead of being simulated, so Bullet gets it as
    // kinematic; without a body it is static.
    int flags = rides_on ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (s.c->is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // A static object never needs Bullet's per-step box update (a move updates it here), so it
    // rests as Bullet's own static bodies do; moving ones stay awake.
    o.forceActivationState(rides_on ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o.setWorldTransform(bt_pose(s.pos, s.rot));
    // Bullet's own group and mask let everything through, and Filter makes the choice by layer.
    dyn.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.own_in_world = true;
    if (rides_on) rides_on->riders.push_back(&s);
  }

  // ---- bodies

  static Vec3 body_pos(const BodySlot& b) { return b.rb->transform().position(); }
  static Quat body_rot(const BodySlot& b) { return b.rb->transform().rotation(); }

  // The pose is relative to b.pos and b.rot as last recorded, so the body must be updated before
  // its children. With an unrotated body at (5, 0, 0), a collider at (6, 0, 0) gets the child
  // offset (1, 0, 0).
  btTransform child_pose(const BodySlot& b, const ColliderSlot& s) const {
    Quat inv = glm::inverse(b.rot);
    return bt_pose(inv * (s.pos - b.pos), inv * s.rot);
  }

  void body_out(BodySlot& b) {
    if (!b.in_world) return;
    // Joints leave before the body they refer to. update_links adds them again at the next full
    // sync once both bodies are back.
    for (auto& l : links)
      if (l.in_world && (l.cs == &b || l.ps == &b)) {
        dyn.removeConstraint(l.joint.get());
        l.in_world = false;
      }
    dyn.removeRigidBody(b.body.get());
    b.in_world = false;
  }

  void body_in(BodySlot& b) {
    // A body without solid colliders stays out of the Bullet world, and fixed_step moves it by
    // hand.
    if (b.in_world || b.compound.getNumChildShapes() == 0) return;
    Rigidbody& rb = *b.rb;
    b.kinematic = rb.is_kinematic;
    // Reads b.kinematic, so that field has to be set first.
    apply_mass(b);
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.proxy.moving = true;
    b.proxy.dynamic = !b.kinematic;
    b.proxy.layer = rb.object().layer();
    b.body->setWorldTransform(bt_pose(b.pos, b.rot));
    // Bullet takes a kinematic body's pose from its motion state at each step, so setting the
    // world transform alone would not last.
    b.motion->setWorldTransform(bt_pose(b.pos, b.rot));
    // Bullet derives a kinematic body's velocity from the gap between its interpolation pose and
    // its current one; an old pose left here would read as a sudden jump.
    b.body->setInterpolationWorldTransform(bt_pose(b.pos, b.rot));
    dyn.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Adding a body can give it the world's gravity, so the body's own choice is applied
    // afterwards.
    apply_gravity(b);
    if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
    else {
      b.body->forceActivationState(ACTIVE_TAG);
      b.body->activate(true);
    }
    b.in_world = true;
  }

  void apply_mass(BodySlot& b) {
    // Bullet treats zero mass as immovable. That is wanted for kinematic bodies, while a dynamic
    // body with mass 0 is raised to 0.0001 so it still moves.
    float m = b.kinematic ? 0.0f : std::max(b.rb->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (m > 0 && b.compound.getNumChildShapes() > 0) b.compound.calculateLocalInertia(m, inertia);
    b.body->setMassProps(m, inertia);
    b.body->updateInertiaTensor();
    b.mass = b.rb->mass;
    b.mass_dirty = false;
  }

  // The flag stops Bullet from handing out world gravity to this body later, and the explicit
  // value replaces what it already has.
  void apply_gravity(BodySlot& b) {
    b.gravity = b.rb->use_gravity;
    int flags = b.body->getFlags();
    b.body->setFlags(b.gravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(b.gravity ? dyn.getGravity() : btVector3(0, 0, 0));
  }

  // ---- attachment: where a collider lives (a body's compound, its own object, a merged mesh)

  void detach(ColliderSlot& s) {
    if (s.merged) {
      std::erase(s.merged->members, &s);
      // The set is only marked here, so several colliders can leave at the price of one rebuild;
      // callers run the rebuild when they are done.
      s.merged->dirty = true;
      s.merged = nullptr;
    }
    own_out(s);
    if (BodySlot* b = s.host) {
      bool was = b->in_world;
      // Removing a child moves the last child into its place, so child numbers held by cached
      // contacts would name the wrong collider. Taking the body out first drops those contacts.
      body_out(*b);
      b->compound.removeChildShape(s.shape.get());
      std::erase(b->children, &s);
      b->mass_dirty = true;
      s.host = nullptr;
      // If that was the last child, body_in does nothing and the body stays out.
      if (was) body_in(*b);
    }
  }

  // A Rigidbody that is not in the physics world has no slot, so its colliders are treated as
  // static until it joins.
  BodySlot* wanted_host(const ColliderSlot& s) const {
    Rigidbody* rb = s.c->attached_rigidbody();
    return rb ? rb->slot_ : nullptr;
  }

  void attach(ColliderSlot& s) {
    BodySlot* b = wanted_host(s);
    // Solid colliders share the body's compound. A trigger needs its own object, because the flag
    // that switches off contact response applies to a whole object.
    if (b && !s.c->is_trigger) {
      bool was = b->in_world;
      body_out(*b);
      b->compound.addChildShape(child_pose(*b, s), s.shape.get());
      b->children.push_back(&s);
      b->mass_dirty = true;
      s.host = b;
      (void)was;
      body_in(*b);
    } else {
      own_in(s, b);
    }
  }

  // pos is the centre of the shape, not the object's position, so a change of center or scale
  // moves it as well.
  void read_pose(ColliderSlot& s) {
    ++*pose_reads;
    const Transform& t = s.c->transform();
    s.rot = t.rotation();
    s.scale = t.lossy_scale();
    s.pos = t.position() + s.rot * (s.c->center * s.scale);
    s.layer = s.c->object().layer();
  }

  // ---- merged static scenery

  static void add_box_triangles(MergedSet& m, ColliderSlot& s) {
    auto& box = static_cast<const BoxCollider&>(*s.c);
    Vec3 e = glm::abs(box.size * s.c->transform().lossy_scale()) * 0.5f;
    TriangleMesh unit;
    TriangleMesh::make_primitive("box", unit);
    // vertices is a flat list with three numbers per vertex, so its size is divided by 3 to get
    // the offset for this collider's indices.
    int base = int(m.vertices.size() / 3);
    for (auto& v : unit.vertices) {
      // The unit cube's corners lie at 0.5, so doubling and multiplying by the half extents lands
      // on the box's corners: size (4, 2, 2) gives e = (2, 1, 1) and the corner (2, 1, 1).
      Vec3 p = s.pos + s.rot * (v * 2.0f * e);
      m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z});
    }
    for (int i : unit.indices) m.indices.push_back(base + i);
    // Twelve entries for a box, in step with the indices just added; the two lists must stay the
    // same length in triangles.
    for (size_t t = 0; t < unit.indices.size() / 3; ++t) m.triangle_owner.push_back(&s);
  }

  static void add_mesh_triangles(MergedSet& m, ColliderSlot& s) {
    auto& mesh = static_cast<const MeshCollider&>(*s.c).mesh;
    Vec3 scale = s.c->transform().lossy_scale();
    int base = int(m.vertices.size() / 3);
    for (auto& v : mesh.vertices) {
      Vec3 p = s.pos + s.rot * (v * scale);
      m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z});
    }
    for (int i : mesh.indices) m.indices.push_back(base + i);
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) m.triangle_owner.push_back(&s);
  }

  void rebuild(MergedSet& m) {
    m.dirty = false;
    // Both objects leave the world before the shapes and buffers they use are cleared.
    if (m.object) dyn.removeCollisionObject(m.object.get());
    if (m.solid_object) dyn.removeCollisionObject(m.solid_object.get());
    m.solid_object.reset();
    m.solid.reset();
    m.vertices.clear();
    m.indices.clear();
    m.triangle_owner.clear();
    for (ColliderSlot* s : m.members) {
      if (s->c->kind() == Collider::Kind::box) add_box_triangles(m, *s);
      else add_mesh_triangles(m, *s);
    }
    m.shape.reset();
    m.iface.reset();
    // No triangles means no objects; the set stays in the map and can gain members later.
    if (m.indices.empty()) {
      m.object.reset();
      return;
    }
    m.iface = std::make_unique<btTriangleIndexVertexArray>(int(m.indices.size() / 3), m.indices.data(), int(3 * sizeof(int)),
                                                           int(m.vertices.size() / 3), m.vertices.data(), int(3 * sizeof(btScalar)));
    m.shape = std::make_unique<btBvhTriangleMeshShape>(m.iface.get(), true);
    if (!m.object) m.object = std::make_unique<btCollisionObject>();
    m.proxy = {};
    m.proxy.kind = ProxyKind::merged;
    m.proxy.merged = &m;
    m.proxy.layer = m.layer;
    m.object->setCollisionShape(m.shape.get());
    m.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    m.object->forceActivationState(ISLAND_SLEEPING);
    m.object->setUserPointer(&m.proxy);
    // The vertices are already in world space, so the object itself has no pose.
    m.object->setWorldTransform(btTransform::getIdentity());
    dyn.addCollisionObject(m.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    m.solid = std::make_unique<btCompoundShape>(true, int(m.members.size()));
    // The members' own shapes are used again here, so the user pointer set by build_shape still
    // leads from a child to its collider.
    for (ColliderSlot* s : m.members) m.solid->addChildShape(bt_pose(s->pos, s->rot), s->shape.get());
    m.solid_object = std::make_unique<btCollisionObject>();
    m.solid_proxy = {};
    m.solid_proxy.kind = ProxyKind::merged_solid;
    m.solid_proxy.merged = &m;
    m.solid_proxy.layer = m.layer;
    m.solid_object->setCollisionShape(m.solid.get());
    m.solid_object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    m.solid_object->forceActivationState(ISLAND_SLEEPING);
    m.solid_object->setUserPointer(&m.solid_proxy);
    dyn.addCollisionObject(m.solid_object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }

  // Spheres and capsules keep their own objects, as do triggers and anything a body carries.
  static bool mergeable(const ColliderSlot& s) {
    auto k = s.c->kind();
    return !s.c->is_trigger && !s.host && !s.proxy.body && !s.merged && (k == Collider::Kind::box || k == Collider::Kind::mesh);
  }

  void merge_all() {
    for (auto& s : colliders) {
      // A collider under a Rigidbody that is out of the physics world is passed over too, since it
      // has to follow that body when it joins.
      if (!mergeable(*s) || s->c->attached_rigidbody()) continue;
      auto& m = merged[s->layer];
      if (!m) {
        m = std::make_unique<MergedSet>();
        m->layer = s->layer;
      }
      own_out(*s);
      s->merged = m.get();
      m->members.push_back(s.get());
      m->dirty = true;
    }
    // Rebuilding waits until every member is in, so each changed set is built once however many
    // colliders joined.
    for (auto& [layer, m] : merged)
      if (m->dirty) rebuild(*m);
  }

  void unmerge_all() {
    // own_in uses the slot's recorded pose, so set_merge_static syncs before calling this.
    for (auto& s : colliders)
      if (s->merged) {
        s->merged = nullptr;
        own_in(*s, nullptr);
      }
    for (auto& [layer, m] : merged)
      for (btCollisionObject* o : {m->object.get(), m->solid_object.get()})
        if (o) dyn.removeCollisionObject(o);
    merged.clear();
  }

  // ---- removing a collider or body: triggers it was in exit now

  void forget_pairs(ColliderSlot* s, std::vector<Event>& exits) {
    for (auto it = touching.begin(); it != touching.end();) {
      if (it->a != s && it->b != s) {
        ++it;
        continue;
      }
      if (it->a->c->is_trigger || it->b->c->is_trigger) {
        Event e{EventKind::trigger_exit, it->a->c, it->b->c};
        e.sa = serial_of(it->a), e.sb = serial_of(it->b), e.oa = it->a->order, e.ob = it->b->order;
        exits.push_back(std::move(e));
      }
      it = touching.erase(it);
    }
  }
};

// ---------------------------------------------------------------- Physics

namespace {

// Searched from the back: a World tears down newest first, so that stays linear overall.
template <class T>
void erase_slot(std::vector<std::unique_ptr<T>>& list, T* slot) {
  auto it = std::find_if(list.rbegin(), list.rend(), [&](auto& p) { return p.get() == slot; });
  // A reverse iterator's base() is one past its element, so the iterator is advanced first to
  // erase the element it found.
  if (it != list.rend()) list.erase(std::next(it).base());
}

void remember_shape(ColliderSlot& s) {
  // Uses the scale from the last read_pose, so that must have run. A mesh collider keeps a whole
  // copy of its triangles, because an edit inside the lists would not show in the key.
  s.key = Physics::Impl::key_of(*s.c, s.scale);
  if (s.key.kind == Collider::Kind::mesh) s.mesh = std::make_unique<TriangleMesh>(static_cast<const MeshCollider&>(*s.c).mesh);
  else s.mesh.reset();
}
}

Physics::Physics(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  // The filter needs its owner before any object is added, since it is asked about layers from the
  // first pair on.
  impl_->filter.physics = this;
  impl_->in_callbacks = &in_callbacks_;
  impl_->pose_reads = &pose_reads_;
  impl_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&impl_->filter);
  impl_->dyn.setGravity(bt(gravity_));
  // Bullet then updates the boxes of active objects only. Code here that moves a resting object
  // must call updateSingleAabb, or rays and contacts would look for it in its old place.
  impl_->dyn.setForceUpdateAllAabbs(false);
}

Physics::~Physics() {
  // Colliders and bodies still pointing here are gone by now (the World frees objects first).
  impl_->unmerge_all();
  for (auto& s : impl_->colliders) {
    impl_->own_out(*s);
    s->c->transform().remove_watch();
    // Clearing the pointer keeps the component's destructor from asking for the removal of a slot
    // that is gone.
    s->c->slot_ = nullptr;
  }
  for (auto& b : impl_->bodies) {
    impl_->body_out(*b);
    b->rb->slot_ = nullptr;
  }
}

bool Physics::refuse_in_callbacks(const char* what) const {
  if (!in_callbacks_) return false;
  log::errorf("physics: {} refused inside a contact callback; do it from update() or schedule it with invoke()", what);
  return true;
}

template <class C>
bool Physics::defer_in_callbacks(C& component, const char* what, bool joining) {
  if (!in_callbacks_) return false;
  if (joining)
    log::errorf("physics: {} on '{}' enabled inside a contact callback; it joins after the callbacks (enable it from update())", what,
                component.name());
  else
    log::errorf("physics: {} on '{}' disabled inside a contact callback; it leaves after the callbacks (use World::destroy or update())",
                what, component.name());
  // The Ref skips a component destroyed in the meantime, and the state is compared again because
  // later callbacks may have changed it. A collider enabled and then disabled inside callbacks is
  // not added.
  impl_->deferred.push_back([this, joining, r = Ref<C>(&component)] {
    if (!r || r->is_active_and_enabled() != joining) return;
    if constexpr (std::is_same_v<C, Collider>) joining ? add_collider(*r) : remove_collider(*r);
    else joining ? add_body(*r) : remove_body(*r);
  });
  return true;
}

void Physics::add_collider(Collider& c) {
  // Enabling twice does nothing, and template objects stay out of the physics world.
  if (c.slot_ || c.object().is_template()) return;
  if (defer_in_callbacks(c, "collider", true)) return;
  auto slot = std::make_unique<ColliderSlot>();
  ColliderSlot& s = *slot;
  s.c = &c;
  s.order = impl_->next_order++;
  c.slot_ = &s;
  c.transform().add_watch(impl_->moves);
  // The order matters: the key and the shape are both made from the scale read here, and attach
  // needs the finished shape and pose.
  impl_->read_pose(s);
  remember_shape(s);
  Impl::build_shape(s, s.scale);
  impl_->colliders.push_back(std::move(slot));
  impl_->attach(s);
}

namespace {

using Impl = Physics::Impl;

// What index means depends on the proxy: a child number for the compounds, a triangle number for
// the merged mesh, and nothing for an own object. A number out of range gives null.
ColliderSlot* resolve(Proxy* p, int index) {
  if (!p) return nullptr;
  switch (p->kind) {
    case ProxyKind::own: return p->collider;
    case ProxyKind::body: {
      btCompoundShape& c = p->body->compound;
      if (index < 0 || index >= c.getNumChildShapes()) return nullptr;
      return static_cast<ColliderSlot*>(c.getChildShape(index)->getUserPointer());
    }
    case ProxyKind::merged_solid: {
      btCompoundShape* c = p->merged->solid.get();
      if (!c || index < 0 || index >= c->getNumChildShapes()) return nullptr;
      auto* s = static_cast<ColliderSlot*>(c->getChildShape(index)->getUserPointer());
      // A collider that has left the set stays in its compound until the rebuild; this check keeps
      // it from answering in between.
      return s->merged == p->merged ? s : nullptr;
    }
    case ProxyKind::merged: {
      auto& owners = p->merged->triangle_owner;
      if (index < 0 || size_t(index) >= owners.size()) return nullptr;
      ColliderSlot* s = owners[size_t(index)];
      return s->merged == p->merged ? s : nullptr;
    }
  }
  return nullptr;
}

Vec3 body_velocity(Collider* c) {
  Rigidbody* rb = c ? c->attached_rigidbody() : nullptr;
  // This is the velocity from before the step, so a report tells the speed of the impact and not
  // what the solver left of it. Static colliders count as standing still.
  return rb && rb->slot() ? rb->slot()->step_velocity : Vec3(0);
}

// Moves a collider to the body that should carry it now (its own, an ancestor's, or none).
void check_host(Impl& im, ColliderSlot& s) {
  BodySlot* want = im.wanted_host(s);
  // A trigger or a collider without a body must be outside every compound, know the body it rides
  // on, and have its own object or a merged set, the latter only without a body. A solid collider
  // with a body must be in that body's compound.
  bool ok = (s.c->is_trigger || !want) ? (!s.host && s.proxy.body == want && (s.own_in_world || s.merged) && !(want && s.merged))
                                       : s.host == want;
  if (ok) return;
  // Reached only when the carrier is wrong, so checking many colliders does not disturb the
  // contacts of those already in place.
  im.detach(s);
  im.attach(s);
}

void rebuild_dirty_merges(Impl& im) {
  for (auto& [layer, m] : im.merged)
    if (m->dirty) im.rebuild(*m);
}

void reattach_all(Impl& im) {
  for (auto& sp : im.colliders) check_host(im, *sp);
  rebuild_dirty_merges(im);
  im.attach_dirty = false;
}

bool registered_first(const ColliderSlot* a, const ColliderSlot* b) { return a->order < b->order; }

// Colliders out of the physics world have no slot and are passed over. Those below a nested
// Rigidbody are collected too, and check_host leaves them where they are.
void collect_below(SceneObject& root, std::vector<ColliderSlot*>& out) {
  for (auto& c : root.components())
    if (c->type().is_a(Collider::static_type()))
      if (ColliderSlot* s = static_cast<Collider&>(*c).slot()) out.push_back(s);
  Transform& t = root.transform();
  for (size_t i = 0; i < t.child_count(); ++i) collect_below(t.child(i)->object(), out);
}

// Only colliders at or below a body's object can change carrier when it comes or goes. They
// join compounds in registration order, as a walk over every collider would take them, so a
// body's shape (and its inertia) sums its parts in the same order.
void reattach_below(Impl& im, SceneObject& root) {
  std::vector<ColliderSlot*> below;
  collect_below(root, below);
  std::sort(below.begin(), below.end(), registered_first);
  for (ColliderSlot* s : below) check_host(im, *s);
}

void update_links(Impl& im) {
  for (auto it = im.links.begin(); it != im.links.end();) {
    Impl::Link& l = *it;
    BodySlot* cs = l.child ? l.child->slot() : nullptr;
    BodySlot* ps = l.parent ? l.parent->slot() : nullptr;
    // A slot has changed since the joint was built, so the joint goes and a new one is made below
    // if both bodies exist.
    if (l.joint && (cs != l.cs || ps != l.ps)) {
      if (l.in_world) im.dyn.removeConstraint(l.joint.get());
      l.in_world = false;
      l.joint.reset();
    }
    // A destroyed Rigidbody ends the link. One that is merely out of the world keeps it, so the
    // joint comes back along with the body.
    if (!l.child || !l.parent) {
      it = im.links.erase(it);
      continue;
    }
    l.cs = cs;
    l.ps = ps;
    if (cs && ps && !l.joint) {
      // The joint holds the child's origin at the point of the parent where it is now. With an
      // unrotated parent at (0, 1, 0) and the child at (0, 3, 0), the pivot in the parent is (0,
      // 2, 0).
      btTransform parent_inv = ps->body->getWorldTransform().inverse();
      l.joint = std::make_unique<btPoint2PointConstraint>(*cs->body, *ps->body, btVector3(0, 0, 0),
                                                          parent_inv * cs->body->getWorldTransform().getOrigin());
    }
    // Between two kinematic bodies the solver could move neither, so the joint stays out.
    bool want = cs && ps && cs->in_world && ps->in_world && !(cs->kinematic && ps->kinematic);
    // The second argument switches off collisions between the two linked bodies.
    if (want && !l.in_world) im.dyn.addConstraint(l.joint.get(), true);
    if (!want && l.in_world) im.dyn.removeConstraint(l.joint.get());
    l.in_world = want;
    ++it;
  }
}

// Lossy scale picks up rounding as bodies turn; only a real change rebuilds the shape.
bool close(float a, float b) { return std::abs(a - b) <= 1e-5f * std::max(1.0f, std::abs(b)); }
// The tolerance is 0.00001 for values up to 1 and grows with the size beyond that: at 200 it is
// 0.002.
bool close(const Vec3& a, const Vec3& b) { return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z); }
bool same_key(const ShapeKey& a, const ShapeKey& b) {
  if (a.kind != b.kind || a.trigger != b.trigger) return false;
  if (a.center == b.center && a.scale == b.scale && a.dims == b.dims) return true;  // the usual case, cheaply
  return close(a.center, b.center) && close(a.scale, b.scale) && close(a.dims, b.dims);
}

bool same_shape(const ColliderSlot& s) {
  // Uses the recorded scale and not the transform's. A new scale arrives through the move queue,
  // which is drained before this is asked.
  if (!same_key(Impl::key_of(*s.c, s.scale), s.key)) return false;
  return s.key.kind != Collider::Kind::mesh || (s.mesh && *s.mesh == static_cast<const MeshCollider&>(*s.c).mesh);
}

// Reads a collider's pose and layer and pushes what changed into Bullet.
void sync_pose(Impl& im, ColliderSlot& s) {
  Vec3 old_pos = s.pos;
  Quat old_rot = s.rot;
  int old_layer = s.layer;
  im.read_pose(s);
  bool moved = !near(old_pos, s.pos) || !near(old_rot, s.rot);
  if (s.merged) {
    // Merged triangles cannot move one by one, so a collider that moved or changed layer gets a
    // home of its own and its old set is rebuilt.
    if (moved || s.layer != old_layer) {
      im.detach(s);  // it leaves the merged mesh for good
      im.attach(s);
    }
  } else if (BodySlot* b = s.host) {
    // The child is searched by its shape, because its number can change when other children are
    // removed.
    btCompoundShape& c = b->compound;
    for (int i = 0; i < c.getNumChildShapes(); ++i)
      if (c.getChildShape(i) == s.shape.get()) {
        btTransform want = im.child_pose(*b, s);
        const btTransform& have = c.getChildTransform(i);
        // Compared with what Bullet holds, so rounding from a step does not count as a move. The
        // limit is on the squared length, so it stands for 0.00001 metres.
        if ((want.getOrigin() - have.getOrigin()).length2() > 1e-10f || !near(slq(want.getRotation()), slq(have.getRotation()))) {
          c.updateChildTransform(i, want, true);
          // A shifted child changes how the mass is spread, so the inertia has to be computed
          // again.
          b->mass_dirty = true;
          if (b->in_world) im.dyn.updateSingleAabb(b->body.get());
        }
        break;
      }
  } else if (s.layer != old_layer && s.own_in_world) {
    // The filter answered for the old layer when the pairs were found. Leaving and entering again
    // makes Bullet ask anew, with the same body to ride on.
    BodySlot* rides = s.proxy.body;
    im.own_out(s);
    im.own_in(s, rides);
  } else if (moved && s.own) {
    s.own->setWorldTransform(bt_pose(s.pos, s.rot));
    // Static objects rest, so Bullet would not refresh this box by itself.
    if (s.own_in_world) im.dyn.updateSingleAabb(s.own.get());
  }
}

// Colliders whose objects moved (or changed parent or layer) since the last sync; the rest
// stand where Bullet already has them. They are pushed in registration order, as a walk over
// every collider would push them, so Bullet's trees and pair lists grow the same way.
void drain_moves(Impl& im) {
  std::vector<Handle>& list = im.moves.objects;
  if (list.empty() && im.bodies_reread.empty()) return;
  std::vector<ColliderSlot*>& moved = im.drained;
  std::vector<ColliderSlot*>& rehost = im.rehost;
  moved.clear();
  rehost.clear();
  // A step changes a body's recorded pose, and the children's offsets in the compound are measured
  // from it, so they are all compared again.
  for (BodySlot* b : im.bodies_reread) moved.insert(moved.end(), b->children.begin(), b->children.end());
  im.bodies_reread.clear();
  for (Handle h : list) {
    // The queue holds handles, so an object destroyed since it was queued is simply skipped.
    auto* o = static_cast<SceneObject*>(object_table::get(h));
    if (!o) continue;
    Transform& t = o->transform();
    bool reparented = t.reparented();
    t.drained();
    for (auto& c : o->components()) {
      if (!c->type().is_a(Collider::static_type())) continue;
      ColliderSlot* s = static_cast<Collider&>(*c).slot();
      if (!s) continue;
      moved.push_back(s);
      if (reparented) rehost.push_back(s);
    }
  }
  list.clear();
  // Carriers are put right before poses. attach places a shape by its old recorded pose, and
  // sync_pose then corrects it in the compound it now belongs to.
  std::sort(rehost.begin(), rehost.end(), registered_first);
  for (ColliderSlot* s : rehost) check_host(im, *s);
  std::sort(moved.begin(), moved.end(), registered_first);
  // A collider can arrive both from the queue and from a body that was read again. Sorting by
  // registration order puts the two entries side by side.
  moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
  for (ColliderSlot* s : moved) sync_pose(im, *s);
}

// Pushes objects' poses (and, when full, the reflected fields) into Bullet.
void sync(Impl& im, bool full) {
  if (im.attach_dirty) reattach_all(im);
  // Bodies go first, because the offsets of their colliders are computed from the body pose
  // recorded here.
  for (auto& bp : im.bodies) {
    BodySlot& b = *bp;
    Rigidbody& rb = *b.rb;
    Transform& t = rb.transform();
    // A requested move goes through the transform, so child objects follow and the code below
    // picks it up like any other change.
    if (b.move_pos) t.set_position(*b.move_pos);
    if (b.move_rot) t.set_rotation(*b.move_rot);
    bool teleported = b.move_pos || b.move_rot;
    b.move_pos.reset();
    b.move_rot.reset();
    if (full) {
      int layer = rb.object().layer();
      if (rb.is_kinematic != b.kinematic || layer != b.proxy.layer) {
        // Layer and kinematic state are part of the filter's answer, so the body is taken out and
        // added again. One that is outside just records the new values for later.
        if (b.in_world) {
          im.body_out(b);
          im.body_in(b);
        } else {
          b.kinematic = rb.is_kinematic;
          b.proxy.layer = layer;
        }
      }
      if (b.mass_dirty || rb.mass != b.mass) im.apply_mass(b);
      if (rb.use_gravity != b.gravity) im.apply_gravity(b);
      if (rb.drag != b.drag || rb.angular_drag != b.angular_drag) {
        b.body->setDamping(damping_of(rb.drag), damping_of(rb.angular_drag));
        b.drag = rb.drag;
        b.angular_drag = rb.angular_drag;
      }
      // Compared with the value last exchanged with Bullet, so a difference means the game wrote
      // to the field. The body is woken because a sleeping one would not start moving.
      if (rb.velocity != b.velocity) {
        b.body->setLinearVelocity(bt(rb.velocity));
        b.body->activate(true);
        b.velocity = rb.velocity;
      }
      if (rb.angular_velocity != b.angular_velocity) {
        b.body->setAngularVelocity(bt(rb.angular_velocity));
        b.body->activate(true);
        b.angular_velocity = rb.angular_velocity;
      }
    }
    uint32_t version = t.world_version();
    // An unchanged version means the transform was not touched, which spares resting bodies the
    // reading of their pose.
    if (version == b.version && !teleported) continue;
    b.version = version;
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    // Writing a step's result to the transform raises the version without a real change. near()
    // then keeps that pose from being pushed back, which would wake the body each time.
    if (!near(pos, b.pos) || !near(rot, b.rot) || teleported) {
      b.pos = pos;
      b.rot = rot;
      btTransform p = bt_pose(pos, rot);
      b.motion->setWorldTransform(p);
      b.body->setWorldTransform(p);
      // A kinematic body keeps its old interpolation pose on purpose: the gap is what Bullet turns
      // into the velocity it pushes others with.
      if (!b.kinematic) {
        b.body->setInterpolationWorldTransform(p);
        b.body->activate(true);
      }
      if (b.in_world) im.dyn.updateSingleAabb(b.body.get());
    }
  }
  drain_moves(im);
  if (full)
    for (auto& sp : im.colliders) {
      ColliderSlot& s = *sp;
      if (same_shape(s)) continue;
      im.read_pose(s);  // the centre is part of the pose
      remember_shape(s);
      // The old shape is still listed in a compound or object and is found there by its address,
      // so the slot must be detached before build_shape frees it.
      im.detach(s);
      Impl::build_shape(s, s.scale);
      im.attach(s);
    }
  for (auto& [layer, m] : im.merged)
    if (m->dirty) im.rebuild(*m);
  if (full) {
    // Moved or rebuilt colliders may have marked a body after the first loop had passed it, so the
    // mass is settled once more before a step.
    for (auto& bp : im.bodies)
      if (bp->mass_dirty) im.apply_mass(*bp);
    // Links come last, since they depend on which bodies ended up in the world.
    update_links(im);
  }
}

void sort_events(std::vector<Event>& events) {
  // Callbacks run by the creation order of the first object, then of the second, then by
  // registration and kind, not by the addresses that ordered the pairs.
  std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
    return std::tie(x.sa, x.sb, x.oa, x.ob, x.kind) < std::tie(y.sa, y.sb, y.oa, y.ob, y.kind);
  });
}

void send_side(const Event& e, Collider* self, Collider* other, bool self_is_a) {
  std::vector<SceneObject*> targets{&self->object()};
  Rigidbody* rb = self->attached_rigidbody();
  // A body's object hears of contacts on colliders below it, and is added only when it differs
  // from the collider's own object, so nobody is told twice.
  if (rb && &rb->object() != &self->object()) targets.push_back(&rb->object());
  Collision col;
  if (e.kind == EventKind::collision) {
    col.collider = other;
    col.rigidbody = other->attached_rigidbody();
    col.object = &other->object();
    // The other's velocity minus the receiver's: with a moving at (3, 0, 0) toward a resting b, a
    // receives (-3, 0, 0) and b receives (3, 0, 0).
    col.relative_velocity = self_is_a ? e.vb - e.va : e.va - e.vb;
    for (const ContactPoint& p : e.contacts) {
      ContactPoint q = p;
      // Normals are stored as pointing toward a, so they turn round for b.
      if (!self_is_a) q.normal = -q.normal;
      col.contacts.push_back(q);
    }
  }
  for (SceneObject* o : targets) {
    // An object that was just switched off hears nothing, while its partner on the other side
    // still does.
    if (!o->active_in_hierarchy() || o->is_destroying()) continue;
    // The components are listed as Refs first, because a handler may add or destroy components
    // while the loop runs.
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (!c || c->is_destroying()) continue;
      switch (e.kind) {
        case EventKind::trigger_enter: c->on_trigger_enter(*other); break;
        case EventKind::trigger_exit: c->on_trigger_exit(*other); break;
        case EventKind::collision: c->on_collision_enter(col); break;
      }
    }
  }
}

void deliver(Impl& im, std::vector<Event> events) {
  if (events.empty()) return;
  sort_events(events);
  // The earlier value is put back afterwards, so a nested delivery does not lower the flag, and
  // only the outermost call goes on to the deferred work.
  bool was = *im.in_callbacks;
  *im.in_callbacks = true;
  for (const Event& e : events) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) continue;
    send_side(e, a, b, true);
    // The first side's handlers may have destroyed either collider, so both are looked up again.
    if ((b = e.b.get()) && (a = e.a.get())) send_side(e, b, a, false);
  }
  *im.in_callbacks = was;
  if (was) return;
  // By now the flag is down, so the deferred adds and removes take effect. They are moved out
  // first because running them may queue others.
  auto later = std::move(im.deferred);
  im.deferred.clear();
  for (auto& f : later) f();
}

Event make_event(EventKind kind, const PairKey& k) {
  Event e{kind, k.a->c, k.b->c};
  e.sa = serial_of(k.a), e.sb = serial_of(k.b), e.oa = k.a->order, e.ob = k.b->order;
  return e;
}

// Compares this step's contacts with the last step's and queues enter/exit reports.
void gather_contacts(Impl& im) {
  std::map<PairKey, std::vector<ContactPoint>> now;
  int n = im.dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = im.dispatcher.getManifoldByIndexInternal(i);
    Proxy* pa = proxy_of(m->getBody0());
    Proxy* pb = proxy_of(m->getBody1());
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet holds on to points that are close but not touching yet; those beyond the margin are
      // not contacts.
      if (pt.getDistance() > k_touch) continue;
      ColliderSlot* sa = resolve(pa, pt.m_index0);
      ColliderSlot* sb = resolve(pb, pt.m_index1);
      if (!sa || !sb || sa == sb) continue;
      PairKey k = make_pair_key(sa, sb);
      ContactPoint cp;
      cp.separation = pt.getDistance();
      // Bullet's normal points from its second object toward its first. It fits as it is when the
      // first one is a, and is negated otherwise.
      if (k.a == sa) {
        cp.point = sl3(pt.getPositionWorldOnA());
        cp.normal = sl3(pt.m_normalWorldOnB);
      } else {
        cp.point = sl3(pt.getPositionWorldOnB());
        cp.normal = -sl3(pt.m_normalWorldOnB);
      }
      // Several manifolds can concern the same two colliders; their points are gathered into one
      // report.
      now[k].push_back(cp);
    }
  }
  for (auto& [k, points] : now) {
    // The pair was in contact after the last step too, so it has already been reported.
    if (im.touching.count(k)) continue;
    bool trigger = k.a->c->is_trigger || k.b->c->is_trigger;
    Event e = make_event(trigger ? EventKind::trigger_enter : EventKind::collision, k);
    if (!trigger) {
      e.va = body_velocity(k.a->c);
      e.vb = body_velocity(k.b->c);
      e.contacts = points;
    }
    im.events.push_back(std::move(e));
  }
  // Triggers that no longer touch report an exit. Solid pairs simply drop out and can report a new
  // collision when they meet again.
  for (const PairKey& k : im.touching)
    if (!now.count(k) && (k.a->c->is_trigger || k.b->c->is_trigger)) im.events.push_back(make_event(EventKind::trigger_exit, k));
  im.touching.clear();
  for (auto& [k, points] : now) im.touching.insert(k);
}

int depth_of(const SceneObject& o) {
  int d = 0;
  for (Transform* p = o.transform().parent(); p; p = p->parent()) ++d;
  return d;
}

// Exact ray tests for the primitive shapes in their own frame (d unit). They answer the distance
// to the entry point, or nothing when the ray misses or starts inside.
std::optional<float> ray_box(const Vec3& o, const Vec3& d, const Vec3& e, Vec3& n) {
  // The ray is cut against the pair of faces on each axis: it is inside the box from the latest
  // entry to the earliest exit. From (-3, 0, 0) along +X with half extents 1, X gives 2 to 4, so
  // the answer is 2 with normal (-1, 0, 0).
  float t_in = -std::numeric_limits<float>::infinity(), t_out = std::numeric_limits<float>::infinity();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces has no crossing to compute: it misses when it starts outside
    // them, and otherwise this axis sets no limit.
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(o[i]) > e[i]) return std::nullopt;
      continue;
    }
    float t1 = (-e[i] - o[i]) / d[i], t2 = (e[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > t_in) t_in = t1, axis = i;
    t_out = std::min(t_out, t2);
    if (t_in > t_out) return std::nullopt;
  }
  if (t_in < 0 || axis < 0) return std::nullopt;  // behind, or the origin is inside
  n = Vec3(0);
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return t_in;
}

std::optional<float> ray_sphere(const Vec3& o, const Vec3& d, float r) {
  // With d of unit length the quadratic loses its leading factor. From (-3, 0, 0) along +X with r
  // = 1, b = -3 and c = 8, so disc is 1 and t is 2. c is negative when the origin is inside.
  float b = glm::dot(o, d), c = glm::dot(o, o) - r * r;
  if (c <= 0) return std::nullopt;
  float disc = b * b - c;
  if (disc < 0) return std::nullopt;
  float t = -b - std::sqrt(disc);
  if (t < 0) return std::nullopt;
  return t;
}

std::optional<float> ray_capsule(const Vec3& o, const Vec3& d, float r, float h, int axis, Vec3& n) {
  Vec3 a(0), b(0);
  a[axis] = -h;
  b[axis] = h;
  Vec3 ab = b - a;
  // The origin is inside when it is within r of the inner segment. A segment of no length would
  // divide by zero, so it uses its one point.
  float along = std::clamp(ab == Vec3(0) ? 0.0f : glm::dot(o - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  if (glm::length(o - (a + ab * along)) <= r) return std::nullopt;
  float best = std::numeric_limits<float>::infinity();
  // The wall is tried as an endless cylinder by dropping the axis component, and a hit counts only
  // where it falls between the ends. From (-3, 0, 0) along +X with r = h = 0.5 about Y, A = 1, B =
  // -3 and C = 8.75 give t = 2.5.
  Vec3 o2 = o, d2 = d;
  o2[axis] = 0;
  d2[axis] = 0;
  float A = glm::dot(d2, d2), B = glm::dot(o2, d2), C = glm::dot(o2, o2) - r * r;
  // A ray along the axis has A near zero and cannot cross the wall, which leaves the caps.
  if (A > 1e-12f && B * B - A * C >= 0) {
    float t = (-B - std::sqrt(B * B - A * C)) / A;
    if (t >= 0 && std::abs(o[axis] + t * d[axis]) <= h) best = t, n = (o2 + d2 * t) / r;
  }
  // Each cap is tested as a whole sphere, and the nearest hit of wall and caps wins.
  for (const Vec3& cap : {a, b})
    if (auto t = ray_sphere(o - cap, d, r); t && *t < best) best = *t, n = (o + d * *t - cap) / r;
  if (!std::isfinite(best)) return std::nullopt;
  return best;
}

// One ray gathers hits in two ways. Own boxes, spheres and capsules are solved in needsCollision
// while Bullet walks its tree, and compounds and meshes come back through addSingleResult; both
// end in record.
struct RayCallback : btCollisionWorld::RayResultCallback {
  Vec3 origin{0};
  Vec3 dir{0};
  float length = 0;
  // Sets the ray up; false, for a zero direction or no length, when there is nothing to cast.
  bool aim(const Vec3& from, const Vec3& direction, float max_distance, uint32_t layers, bool every_hit) {
    dir = normalized(direction);
    // The negated comparison turns away a NaN length as well as zero and negative ones.
    if (dir == Vec3(0) || !(max_distance > 0)) return false;
    origin = from;
    // A huge or infinite distance is cut down, so that the end point stays finite.
    length = std::min(max_distance, Physics::k_max_ray_length);
    mask = layers;
    all = every_hit;
    m_flags = k_ray_flags;
    return true;
  }
  Vec3 end() const { return origin + dir * length; }
  uint32_t mask = 0;
  // When set, the closest fraction is left alone, so the ray goes on through everything and hits
  // collects the nearest one per collider.
  bool all = false;
  ColliderSlot* best = nullptr;
  btVector3 best_normal{0, 0, 0};
  std::unordered_map<ColliderSlot*, std::pair<float, btVector3>> hits;

  bool layer_ok(const Collider& c) const { return (mask >> c.object().layer()) & 1u; }

  bool needsCollision(btBroadphaseProxy* p) const override {
    Proxy* x = proxy_of(static_cast<btCollisionObject*>(p->m_clientObject));
    if (!x) return false;
    if (x->kind == ProxyKind::merged_solid) return false;
    if (x->kind != ProxyKind::own) return true;
    ColliderSlot* s = x->collider;
    if (s->merged || !layer_ok(*s->c)) return false;  // merged ones answer through the mesh
    if (s->c->kind() == Collider::Kind::mesh) return true;
    // Primitives are tested exactly here, faster than Bullet's convex cast.
    const_cast<RayCallback*>(this)->primitive(*s);
    // A hit is already recorded by now, so Bullet is told not to test the object itself.
    return false;
  }

  void primitive(ColliderSlot& s) {
    // The ray is turned into the shape's frame. dims already holds the scale, so distances there
    // are world metres.
    Quat inv = glm::inverse(s.rot);
    Vec3 o = inv * (origin - s.pos), d = inv * dir;
    Vec3 n(0);
    std::optional<float> t;
    switch (s.c->kind()) {
      case Collider::Kind::box: t = ray_box(o, d, s.dims, n); break;
      case Collider::Kind::sphere:
        t = ray_sphere(o, d, s.dims.x);
        if (t) n = (o + d * *t) / s.dims.x;
        break;
      case Collider::Kind::capsule: t = ray_capsule(o, d, s.dims.x, s.dims.y, s.axis, n); break;
      case Collider::Kind::mesh: break;
    }
    if (!t || *t > length) return;
    // Bullet counts hits as fractions of the ray, so the distance is divided by the length to
    // compare with the others.
    record(s, *t / length, bt(s.rot * n));
  }

  void record(ColliderSlot& s, float f, const btVector3& normal) {
    if (all) {
      // A mesh or compound can report the same collider more than once; the nearest report is
      // kept.
      auto it = hits.find(&s);
      if (it == hits.end() || f < it->second.first) hits[&s] = {f, normal};
    } else if (f < m_closestHitFraction) {
      // Shrinking the fraction also lets Bullet skip whatever lies farther away.
      m_closestHitFraction = f;
      best = &s;
      best_normal = normal;
    }
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    // Objects that are neither compound nor mesh carry no shape info; resolve ignores the number
    // for an own object.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderSlot* s = resolve(proxy_of(r.m_collisionObject), index);
    // Layers are checked per collider here, because one compound can hold colliders of several. A
    // shape that holds the origin is ignored, as it is in the exact tests.
    if (!s || !layer_ok(*s->c) || s->c->contains(origin)) return m_closestHitFraction;
    btVector3 normal = normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    record(*s, r.m_hitFraction, normal);
    // The value returned is how far Bullet should keep searching, so it stays as it was in the
    // collect-all case.
    return m_closestHitFraction;
  }
};

RaycastHit make_hit(ColliderSlot* s, const Vec3& origin, const Vec3& dir, float distance, const btVector3& normal) {
  RaycastHit h;
  h.collider = s->c;
  h.object = &s->c->object();
  h.distance = distance;
  h.point = origin + dir * distance;
  h.normal = normalized(sl3(normal));
  return h;
}

}  // namespace

void Physics::remove_collider(Collider& c, bool report) {
  if (!c.slot_) return;
  if (report && defer_in_callbacks(c, "collider", false)) return;
  ColliderSlot* s = c.slot_;
  c.transform().remove_watch();
  std::vector<Event> exits;
  // Exits are made while the slot still exists, since they copy its serial and order.
  impl_->forget_pairs(s, exits);
  impl_->detach(*s);
  c.slot_ = nullptr;
  erase_slot(impl_->colliders, s);
  // The set's triangle owners may still name the freed slot, so the rebuild cannot wait for the
  // next sync.
  for (auto& [layer, m] : impl_->merged)
    if (m->dirty) impl_->rebuild(*m);
  // The leaving collider still exists here, so its partners hear the exit at once.
  if (report) deliver(*impl_, std::move(exits));
}

void Physics::add_body(Rigidbody& rb) {
  if (rb.slot_ || rb.object().is_template()) return;
  if (defer_in_callbacks(rb, "Rigidbody", true)) return;
  auto slot = std::make_unique<BodySlot>();
  BodySlot& b = *slot;
  b.rb = &rb;
  b.pos = rb.transform().position();
  b.rot = rb.transform().rotation();
  b.motion = std::make_unique<btDefaultMotionState>(bt_pose(b.pos, b.rot));
  // Mass and inertia are stand-by values of 1; apply_mass replaces them when the body enters the
  // world.
  b.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, b.motion.get(), &b.compound, btVector3(1, 1, 1)));
  b.proxy.kind = ProxyKind::body;
  b.proxy.body = &b;
  b.proxy.layer = rb.object().layer();
  if (auto it = impl_->groups.find(rb.handle()); it != impl_->groups.end()) b.proxy.group = it->second;
  b.body->setUserPointer(&b.proxy);
  // The current field values are recorded together with what Bullet is given, so the next sync
  // does not take them for changes.
  b.kinematic = rb.is_kinematic;
  b.drag = rb.drag;
  b.angular_drag = rb.angular_drag;
  b.body->setDamping(damping_of(rb.drag), damping_of(rb.angular_drag));
  b.velocity = rb.velocity;
  b.angular_velocity = rb.angular_velocity;
  b.body->setLinearVelocity(bt(rb.velocity));
  b.body->setAngularVelocity(bt(rb.angular_velocity));
  b.gravity = rb.use_gravity;
  // The slot must be in place before reattach_below, because wanted_host finds the body through
  // it.
  rb.slot_ = &b;
  impl_->bodies.push_back(std::move(slot));
  impl_->apply_gravity(b);
  // Colliders below the object move over from static or from a body higher up. The first solid one
  // to arrive brings the body into the Bullet world.
  reattach_below(*impl_, rb.object());
  rebuild_dirty_merges(*impl_);
}

void Physics::remove_body(Rigidbody& rb, bool report) {
  if (!rb.slot_) return;
  if (report && defer_in_callbacks(rb, "Rigidbody", false)) return;
  BodySlot* b = rb.slot_;
  // What it carried (its compound's colliders and the triggers riding on it) finds a new carrier.
  std::vector<ColliderSlot*> moved = b->children;
  // The lists are copied because detach takes entries out of the originals.
  moved.insert(moved.end(), b->riders.begin(), b->riders.end());
  std::sort(moved.begin(), moved.end(), registered_first);
  for (ColliderSlot* s : moved) {
    impl_->detach(*s);
    // own_out leaves this pointer alone, and it would otherwise go on naming a body that is about
    // to be freed.
    s->proxy.body = nullptr;
  }
  impl_->body_out(*b);
  // A joint refers to the Bullet bodies directly, so it has to go before this one is freed. The
  // link itself stays and can be built again.
  for (auto& l : impl_->links)
    if (l.cs == b || l.ps == b) {
      if (l.in_world) impl_->dyn.removeConstraint(l.joint.get());
      l.in_world = false;
      l.joint.reset();
      l.cs = l.ps = nullptr;
    }
  // With the slot cleared, wanted_host no longer offers this body when the colliders are attached
  // again below.
  rb.slot_ = nullptr;
  // This list holds raw pointers until the next sync, so a freed body must not stay on it.
  std::erase(impl_->bodies_reread, b);
  erase_slot(impl_->bodies, b);
  for (ColliderSlot* s : moved) impl_->attach(*s);
  rebuild_dirty_merges(*impl_);
}

void Physics::set_collision_group(Rigidbody& rb, uint64_t group) {
  // Remembered even when the body is out of the world; add_body looks it up.
  impl_->groups[rb.handle()] = group;
  if (BodySlot* b = rb.slot_; b && b->proxy.group != group) {
    b->proxy.group = group;
    // Entering again makes Bullet ask the filter about existing overlaps under the new group.
    if (b->in_world) {
      impl_->body_out(*b);
      impl_->body_in(*b);
    }
    for (ColliderSlot* s : b->riders) s->proxy.group = group;
  }
}

void Physics::link_bodies(Rigidbody& child, Rigidbody& parent) {
  // A child has one link at a time, so a further call for it is ignored. The joint itself is made
  // by update_links at the next full sync.
  for (auto& l : impl_->links)
    if (l.child == &child) return;
  Impl::Link l;
  l.child = &child;
  l.parent = &parent;
  impl_->links.push_back(std::move(l));
}

// Between steps a query pushes only what moved: bodies (few) are compared by transform
// version, colliders come from the move queue.
void Physics::ensure_synced() { sync(*impl_, false); }

void Physics::sync_transforms() { sync(*impl_, true); }

// One step runs in a fixed order: push the game's changes, note the velocities, simulate, write
// poses and velocities back, compare contacts, and run callbacks last, when the transforms are up
// to date.
void Physics::fixed_step(float dt) {
  sync_transforms();
  for (auto& bp : impl_->bodies) {
    BodySlot& b = *bp;
    // Kept for collision reports, because the solver changes the velocity during the step.
    b.step_velocity = sl3(b.body->getLinearVelocity());
    if (!b.in_world && !b.rb->is_kinematic) {
      // A body without colliders still falls.
      Vec3 v = b.rb->velocity + (b.rb->use_gravity ? gravity_ * dt : Vec3(0));
      // The velocity is updated before the position. From rest with gravity -9.81 and dt 0.02, v
      // becomes -0.1962 and the body drops 0.003924 metres.
      b.rb->velocity = b.velocity = v;
      b.body->setLinearVelocity(bt(v));
      b.rb->transform().set_position(b.rb->transform().position() + v * dt);
      // Recorded so the next sync does not take this motion for a move made by the game.
      b.pos = b.rb->transform().position();
    }
  }
  // With zero substeps Bullet advances by exactly dt in one step, with no time carried over and no
  // interpolated poses.
  impl_->dyn.stepSimulation(dt, 0, dt);
  // Parents first, so children's world poses land where Bullet put them.
  std::vector<BodySlot*>& order = impl_->step_order;
  order.clear();
  for (auto& bp : impl_->bodies)
    if (bp->in_world) order.push_back(bp.get());
  std::stable_sort(order.begin(), order.end(), [](BodySlot* x, BodySlot* y) { return depth_of(x->rb->object()) < depth_of(y->rb->object()); });
  for (BodySlot* b : order)
    if (!b->kinematic) {
      // Kinematic bodies are left out, because the game owns their pose and Bullet only follows
      // it.
      const btTransform& t = b->body->getWorldTransform();
      b->rb->transform().set_position(sl3(t.getOrigin()));
      b->rb->transform().set_rotation(slq(t.getRotation()));
    }
  // A second pass, since writing a parent moves its children. The pose is read from the transform
  // and not from Bullet, so the record holds exactly what the next sync will read.
  for (BodySlot* b : order) {
    Vec3 pos = b->rb->transform().position();
    Quat rot = b->rb->transform().rotation();
    // Children's poses in the compound are relative to this; a change of even a rounding error
    // is compared again at the next sync, as the children themselves would be.
    if (pos != b->pos || rot != b->rot) impl_->bodies_reread.push_back(b);
    b->pos = pos;
    b->rot = rot;
    // The field and the record get the same value; a difference at the next sync then means the
    // game changed it.
    b->rb->velocity = b->velocity = sl3(b->body->getLinearVelocity());
    b->rb->angular_velocity = b->angular_velocity = sl3(b->body->getAngularVelocity());
  }
  gather_contacts(*impl_);
  // The events leave the shared list before any callback runs.
  std::vector<Event> events = std::move(impl_->events);
  impl_->events.clear();
  deliver(*impl_, std::move(events));
}

void Physics::on_scene_activated() {
  if (!merge_static_) return;
  // The merged triangles are baked from the recorded poses and scales, so these must be up to date
  // first.
  sync_transforms();
  impl_->merge_all();
}

void Physics::set_merge_static(bool on) {
  if (refuse_in_callbacks("set_merge_static")) return;
  merge_static_ = on;
  // Both directions build Bullet objects from the recorded poses, so those are refreshed first.
  sync_transforms();
  if (on) impl_->merge_all();
  else impl_->unmerge_all();
}

int Physics::merged_collider_count() const {
  int n = 0;
  for (auto& [layer, m] : impl_->merged) n += int(m->members.size());
  return n;
}

void Physics::set_gravity(const Vec3& g) {
  if (refuse_in_callbacks("set_gravity")) return;
  gravity_ = g;
  impl_->dyn.setGravity(bt(g));
  // Each body holds its own gravity value, so all are updated, and sleeping ones are woken because
  // they would otherwise hang where they are.
  for (auto& b : impl_->bodies) {
    impl_->apply_gravity(*b);
    if (!b->kinematic) b->body->activate(true);
  }
}

void Physics::ignore_layer_collision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::errorf("physics: ignore_layer_collision({}, {}): layers are 0..31", a, b);
    return;
  }
  if (refuse_in_callbacks("ignore_layer_collision")) return;
  if (ignore) {
    // The table is kept symmetric, so the filter may ask in either order: ignoring (2, 5) sets bit
    // 5 in row 2 and bit 2 in row 5.
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  } else {
    ignore_[a] &= ~(1u << b);
    ignore_[b] &= ~(1u << a);
  }
  // Pairs the broadphase already holds are dropped and found again under the new rule.
  auto& objects = impl_->dyn.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (Proxy* p = proxy_of(objects[i]); p && (p->layer == a || p->layer == b))
      if (objects[i]->getBroadphaseHandle()) impl_->dyn.refreshBroadphaseProxy(objects[i]);
}

bool Physics::get_ignore_layer_collision(int a, int b) const {
  // A layer outside the table counts as not ignored, and the check keeps the shift and the index
  // in range.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (ignore_[a] >> b) & 1u;
}

std::optional<RaycastHit> Physics::raycast(const Vec3& origin, const Vec3& direction, float max_distance, uint32_t mask) {
  RayCallback cb;
  if (!cb.aim(origin, direction, max_distance, mask, false)) return std::nullopt;
  // Poses are brought up to date, but changed fields are not: a collider resized since the last
  // full sync is still hit at its old size.
  ensure_synced();
  impl_->dyn.rayTest(bt(origin), bt(cb.end()), cb);
  if (!cb.best) return std::nullopt;
  // The fraction is turned back into metres: 0.25 of a 40 metre ray is 10.
  return make_hit(cb.best, origin, cb.dir, cb.m_closestHitFraction * cb.length, cb.best_normal);
}

std::vector<RaycastHit> Physics::raycast_all(const Vec3& origin, const Vec3& direction, float max_distance, uint32_t mask) {
  std::vector<RaycastHit> out;
  RayCallback cb;
  if (!cb.aim(origin, direction, max_distance, mask, true)) return out;
  ensure_synced();
  impl_->dyn.rayTest(bt(origin), bt(cb.end()), cb);
  const Vec3 dir = cb.dir;
  const float len = cb.length;
  std::vector<std::pair<ColliderSlot*, std::pair<float, btVector3>>> hits(cb.hits.begin(), cb.hits.end());
  // Bullet reports in traversal order; equal distances fall back to creation order so runs repeat.
  std::sort(hits.begin(), hits.end(), [](auto& x, auto& y) {
    return x.second.first != y.second.first ? x.second.first < y.second.first : slot_less(x.first, y.first);
  });
  for (auto& [s, h] : hits) out.push_back(make_hit(s, origin, dir, h.first * len, h.second));
  return out;
}

std::vector<Collider*> Physics::overlap_sphere(const Vec3& center, float radius, uint32_t mask) {
  std::vector<ColliderSlot*> found;
  // A NaN or negative radius finds nothing; radius 0 asks which shapes hold the point.
  if (!(radius >= 0)) return {};
  // This works on the colliders' live transforms and not on Bullet, so no sync is needed. It costs
  // one check per registered collider.
  for (auto& s : impl_->colliders) {
    Collider& c = *s->c;
    if (!((mask >> c.object().layer()) & 1u)) continue;
    // The box is a cheap first test; the exact distance to the shape is computed only for those
    // close enough.
    Bounds b = c.bounds();
    Vec3 nearest = glm::clamp(center, b.min(), b.max());
    if (glm::length(nearest - center) > radius) continue;
    if (glm::length(c.closest_point(center) - center) <= radius + 1e-5f) found.push_back(s.get());
  }
  // Creation order, so that callers get the same sequence in each run.
  std::sort(found.begin(), found.end(), slot_less);
  std::vector<Collider*> out;
  for (ColliderSlot* s : found) out.push_back(s->c);
  return out;
}

// ---------------------------------------------------------------- scene section

void Physics::check_section(const std::string&, const Json& v, std::vector<std::string>& errors) const {
  if (!v.is_object()) {
    errors.push_back("expected an object with gravity, ignore_layer_collisions, merge_static");
    return;
  }
  // Checking goes on after an error, so one pass can list everything wrong with the section.
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    const Json& x = it.value();
    if (k == "gravity") {
      if (!x.is_array() || x.size() != 3 || !std::all_of(x.begin(), x.end(), [](const Json& n) { return n.is_number(); }))
        errors.push_back("gravity: expected [x, y, z] in metres/second^2");
    } else if (k == "merge_static") {
      if (!x.is_boolean()) errors.push_back("merge_static: expected true or false");
    } else if (k == "ignore_layer_collisions") {
      if (!x.is_array()) {
        errors.push_back("ignore_layer_collisions: expected a list of [layer, layer] pairs");
        continue;
      }
      for (size_t i = 0; i < x.size(); ++i) {
        const Json& p = x[i];
        // The tests run from left to right, so a number is read only after its type is known.
        bool ok = p.is_array() && p.size() == 2 && p[0].is_number_integer() && p[1].is_number_integer() && p[0].get<int>() >= 0 &&
                  p[0].get<int>() <= 31 && p[1].get<int>() >= 0 && p[1].get<int>() <= 31;
        if (!ok) errors.push_back(fmt::format("ignore_layer_collisions[{}]: expected [a, b] with layers 0..31", i));
      }
    } else {
      errors.push_back(fmt::format("{}: no such setting (gravity, ignore_layer_collisions, merge_static)", k));
    }
  }
}

void Physics::apply_section(const std::string& key, const Json& v) {
  // Starting from the defaults keeps a key left out of the section from inheriting the last
  // scene's value. The values are read without further checks, so check_section must have accepted
  // them.
  reset_section(key);
  if (v.contains("gravity")) set_gravity(Vec3(v["gravity"][0].get<float>(), v["gravity"][1].get<float>(), v["gravity"][2].get<float>()));
  // Only the flag is set here; the merging itself waits for on_scene_activated.
  if (v.contains("merge_static")) merge_static_ = v["merge_static"].get<bool>();
  if (v.contains("ignore_layer_collisions"))
    for (auto& p : v["ignore_layer_collisions"]) ignore_layer_collision(p[0].get<int>(), p[1].get<int>(), true);
}

void Physics::reset_section(const std::string&) {
  set_gravity(Vec3(0, -9.81f, 0));
  for (uint32_t& row : ignore_) row = 0;
  merge_static_ = false;
}

Json Physics::dump() const {
  Json pairs = Json::array();
  // b starts at a, so a pair stored in both rows is listed once.
  for (int a = 0; a < 32; ++a)
    for (int b = a; b < 32; ++b)
      if (get_ignore_layer_collision(a, b)) pairs.push_back({a, b});
  return Json{{"gravity", {gravity_.x, gravity_.y, gravity_.z}},
              {"ignore_layer_collisions", pairs},
              {"merge_static", merge_static_},
              {"colliders", impl_->colliders.size()},
              {"bodies", impl_->bodies.size()},
              {"merged_colliders", merged_collider_count()}};
}

// ---------------------------------------------------------------- Rigidbody

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
  t.field("mass", &Rigidbody::mass);
  t.field("use_gravity", &Rigidbody::use_gravity);
  t.field("is_kinematic", &Rigidbody::is_kinematic);
  t.field("drag", &Rigidbody::drag);
  t.field("angular_drag", &Rigidbody::angular_drag);
  t.field("velocity", &Rigidbody::velocity);
  t.field("angular_velocity", &Rigidbody::angular_velocity);
  t.message("wake_up", &Rigidbody::wake_up);
}

Rigidbody::~Rigidbody() {
  // Without reporting the removal is not deferred either. It has to happen now, even inside a
  // callback, because the component is about to be gone.
  if (slot_)
    if (Physics* p = world().service<Physics>()) p->remove_body(*this, false);
}

void Rigidbody::on_enable() {
  if (Physics* p = world().service<Physics>()) p->add_body(*this);
}

void Rigidbody::on_disable() {
  if (Physics* p = world().service<Physics>()) p->remove_body(*this);
}

void Rigidbody::add_force(const Vec3& f, ForceMode mode) {
  // A body outside the physics world ignores forces, and so does a kinematic one.
  if (!slot_ || is_kinematic) return;
  btRigidBody& b = *slot_->body;
  b.activate(true);  // a sleeping body ignores pushes
  // The force modes add up in Bullet until the next step, while the two impulse modes change the
  // velocity at once.
  switch (mode) {
    case ForceMode::force: b.applyCentralForce(bt(f)); break;
    case ForceMode::acceleration: b.applyCentralForce(bt(f * std::max(mass, 1e-4f))); break;
    // An impulse of 10 on a mass of 2 adds 5 metres/second. The floor on the mass matches
    // apply_mass and avoids dividing by zero.
    case ForceMode::impulse: b.setLinearVelocity(b.getLinearVelocity() + bt(f / std::max(mass, 1e-4f))); break;
    case ForceMode::velocity_change: b.setLinearVelocity(b.getLinearVelocity() + bt(f)); break;
  }
  // Field and record are set together, so the next sync finds no difference to push.
  velocity = slot_->velocity = sl3(b.getLinearVelocity());
}

void Rigidbody::add_torque(const Vec3& t, ForceMode mode) {
  if (!slot_ || is_kinematic) return;
  btRigidBody& b = *slot_->body;
  b.activate(true);
  btVector3 inv = b.getInvInertiaDiagLocal();
  btMatrix3x3 basis = b.getWorldTransform().getBasis();
  // In Bullet a vector times a matrix uses the transpose, which for a rotation is the inverse.
  btVector3 local = bt(t) * basis;  // into body axes
  // Dividing by the inverse inertia multiplies by the inertia, so the turn does not depend on the
  // body's mass: an inverse of 0.25 makes 2 into 8. An axis with inverse 0 cannot turn and gets no
  // torque.
  btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0, inv.y() > 0 ? local.y() / inv.y() : 0, inv.z() > 0 ? local.z() / inv.z() : 0);
  switch (mode) {
    case ForceMode::force: b.applyTorque(bt(t)); break;
    case ForceMode::acceleration: b.applyTorque(basis * scaled); break;
    case ForceMode::impulse: b.applyTorqueImpulse(bt(t)); break;
    case ForceMode::velocity_change: b.setAngularVelocity(b.getAngularVelocity() + bt(t)); break;
  }
  angular_velocity = slot_->angular_velocity = sl3(b.getAngularVelocity());
}

void Rigidbody::add_explosion_force(float force, const Vec3& at, float radius, float upwards_modifier, ForceMode mode) {
  if (!(radius > 0)) {
    log::errorf("{}: add_explosion_force needs a radius > 0 (got {})", name(), radius);
    return;
  }
  Vec3 centre = transform().position();
  // The distance is taken to the nearest surface of the body's solid colliders, so a large object
  // is hit as soon as the blast reaches its side. Without such colliders it falls back to the
  // object's position.
  float d = std::numeric_limits<float>::infinity();
  if (slot_)
    for (ColliderSlot* s : slot_->children) d = std::min(d, glm::length(s->c->closest_point(at) - at));
  if (!std::isfinite(d)) d = glm::length(centre - at);
  if (d >= radius) return;
  // Lowering the source, for the direction only, tilts the push upward; the falloff still uses the
  // real position.
  Vec3 from = at - Vec3(0, upwards_modifier, 0);
  Vec3 dir = normalized(centre - from);
  // A blast at the very centre has no direction, so it pushes up.
  if (dir == Vec3(0)) dir = vec3::up;
  // The falloff is linear: force 100 with radius 5 and the surface 2 metres away gives 60.
  add_force(dir * (force * (1 - d / radius)), mode);
}

void Rigidbody::move_position(const Vec3& p) {
  // The move waits for the next sync, so the transform still shows the old position until then; a
  // second call before that replaces the first.
  if (slot_) slot_->move_pos = p;
  else transform().set_position(p);
}

void Rigidbody::move_rotation(const Quat& q) {
  if (slot_) slot_->move_rot = q;
  else transform().set_rotation(q);
}

void Rigidbody::wake_up() {
  if (slot_ && !slot_->kinematic) slot_->body->activate(true);
}

void Rigidbody::sleep() {
  if (!slot_ || slot_->kinematic) return;
  slot_->body->setLinearVelocity(btVector3(0, 0, 0));
  slot_->body->setAngularVelocity(btVector3(0, 0, 0));
  slot_->body->forceActivationState(ISLAND_SLEEPING);
  // Both copies go to zero, or the next sync would see a changed velocity and wake the body again.
  velocity = slot_->velocity = Vec3(0);
  angular_velocity = slot_->angular_velocity = Vec3(0);
}

bool Rigidbody::is_sleeping() const {
  // Kinematic bodies are kept awake, and one outside the Bullet world is not simulated there, so
  // neither counts as sleeping.
  return slot_ && slot_->in_world && !slot_->kinematic && slot_->body->getActivationState() == ISLAND_SLEEPING;
}

SL_REGISTER(Rigidbody)

}  // namespace sl
