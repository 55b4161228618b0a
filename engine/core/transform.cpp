/*
 * Stores each object's local pose and derives its world pose on demand. Setters write local values
 * and call mark_dirty, which flags the subtree and puts watched objects on their MoveQueue; the
 * next world read runs update_world, which refreshes stale ancestors first. World-space setters
 * convert into the parent's space before storing. Reparenting, sibling order and path lookup work
 * on the owners' child lists and the World's root list.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <charconv>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace sl {

void Transform::set_local_rotation(const Quat& q) {
  local_rotation_ = glm::normalize(q);
  mark_dirty();
}
Vec3 Transform::local_euler_angles() const { return euler_from_quat(local_rotation_); }
void Transform::set_local_euler_angles(const Vec3& d) {
  local_rotation_ = quat_from_euler(d);
  mark_dirty();
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

Handle Transform::owner_handle() const { return owner_->handle(); }

void Transform::mark_dirty() {
  // A dirty transform's subtree is already dirty (and listed where watched): nothing to add.
  if (dirty_) return;
  dirty_ = true;
  // Counts changes from clean to dirty, not writes: two moves with no world read between them
  // raise it by one. world_version() cleans the pose first, so a move after it is counted again.
  ++version_;
  enqueue();
  for (SceneObject* c : owner_->children_) c->transform_.mark_dirty();
}

// Walks the whole subtree without an early stop: a descendant may already be dirty or queued for a
// plain move, and must still learn that its chain of parents changed.
void Transform::mark_reparented() {
  reparented_ = true;
  enqueue();
  for (SceneObject* c : owner_->children_) c->transform_.mark_reparented();
}

// Computed as the uncached reads were (parent's matrix times the local one, rotations
// multiplied and normalized, scales multiplied), so every pose comes out bit for bit the same.
void Transform::update_world() const {
  // Scale applies first, then rotation, then translation. With position (1,0,0), no rotation and
  // scale 2, the local point (1,0,0) lands at (3,0,0).
  Mat4 m = glm::translate(Mat4(1), local_position_) * glm::mat4_cast(local_rotation_) * glm::scale(Mat4(1), local_scale_);
  if (const Transform* p = parent()) {
    // Climbs through stale ancestors and stops at the first clean one. Cleaning ancestors first
    // keeps the rule mark_dirty's early return rests on: no clean transform sits below a dirty
    // one.
    if (p->dirty_) p->update_world();
    world_ = p->world_ * m;
    world_position_ = Vec3(p->world_ * Vec4(local_position_, 1));
    world_rotation_ = glm::normalize(p->world_rotation_ * local_rotation_);
    // A plain product per axis that ignores rotation between levels, so under a rotated and
    // unevenly scaled chain it can differ from the scale held in world_.
    world_scale_ = p->world_scale_ * local_scale_;
  } else {
    world_ = m;
    world_position_ = local_position_;
    world_rotation_ = local_rotation_;
    world_scale_ = local_scale_;
  }
  dirty_ = false;
}

void Transform::add_watch(MoveQueue& queue) {
  watch_ = &queue;
  ++watchers_;
  // A clean pose now: later changes dirty it again and so reach the queue.
  if (dirty_) update_world();
}

void Transform::remove_watch() {
  // Watchers share one queue pointer, cleared when the last one leaves. The test for zero keeps a
  // surplus call from wrapping the unsigned count.
  if (watchers_ > 0 && --watchers_ == 0) watch_ = nullptr;
}

Mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

void Transform::set_position(const Vec3& pos) {
  // Undoes the parent's whole matrix: under an unrotated parent at (10,0,0) with scale 2, the
  // world point (14,0,0) is stored as (2,0,0).
  if (Transform* p = parent()) local_position_ = p->inverse_transform_point(pos);
  else local_position_ = pos;
  mark_dirty();
}

void Transform::set_rotation(const Quat& q) {
  // Solves parent * local = q for local, the reverse of the product in update_world.
  if (Transform* p = parent()) local_rotation_ = glm::normalize(glm::inverse(p->rotation()) * q);
  else local_rotation_ = glm::normalize(q);
  mark_dirty();
}

Vec3 Transform::euler_angles() const { return euler_from_quat(rotation()); }
void Transform::set_euler_angles(const Vec3& d) { set_rotation(quat_from_euler(d)); }

Vec3 Transform::forward() const { return rotation() * vec3::forward; }
Vec3 Transform::right() const { return rotation() * vec3::right; }
Vec3 Transform::up() const { return rotation() * vec3::up; }
void Transform::set_forward(const Vec3& dir) { set_rotation(look_rotation(dir, vec3::up)); }

void Transform::look_at(const Vec3& point, const Vec3& world_up) {
  Vec3 d = point - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(d) < k_epsilon) return;
  set_rotation(look_rotation(d, world_up));
}
void Transform::look_at(const Transform& target, const Vec3& world_up) { look_at(target.position(), world_up); }

void Transform::rotate(const Vec3& euler, Space relative_to) {
  Quat q = quat_from_euler(euler);
  if (relative_to == Space::self) {
    // Multiplying on the right turns about the object's own axes; the other branch multiplies the
    // world rotation on the left, which turns about the world's axes.
    local_rotation_ = glm::normalize(local_rotation_ * q);
    mark_dirty();
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::rotate(const Vec3& axis, float degrees, Space relative_to) {
  Quat q = angle_axis(degrees, axis);
  if (relative_to == Space::self) {
    local_rotation_ = glm::normalize(local_rotation_ * q);
    mark_dirty();
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::rotate_around(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = angle_axis(degrees, axis);
  // Turns the offset from the point and adds it back, so the distance to the point is kept. The
  // same turn applied to the rotation keeps the same side facing the point.
  set_position(point + q * (position() - point));
  set_rotation(q * rotation());
}

void Transform::translate(const Vec3& delta, Space relative_to) {
  // Only rotation is applied to delta, so the distance is in world units: (0,0,3) moves 3 units
  // even when the object's scale is 2.
  if (relative_to == Space::self) set_position(position() + transform_direction(delta));
  else set_position(position() + delta);
}

Vec3 Transform::transform_point(const Vec3& p) const { return Vec3(local_to_world() * Vec4(p, 1)); }
Vec3 Transform::inverse_transform_point(const Vec3& p) const { return Vec3(world_to_local() * Vec4(p, 1)); }
Vec3 Transform::transform_direction(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverse_transform_direction(const Vec3& d) const { return glm::inverse(rotation()) * d; }
// w = 0 leaves out the translation that w = 1 brings in for points.
Vec3 Transform::transform_vector(const Vec3& v) const { return Vec3(local_to_world() * Vec4(v, 0)); }

void Transform::set_parent(Transform* new_parent, bool world_position_stays) {
  SceneObject* self = owner_;
  SceneObject* np = new_parent ? &new_parent->object() : nullptr;
  if (np == self->parent_) return;
  // is_child_of also holds for the transform itself, so this refuses self-parenting as well as
  // cycles.
  if (np && new_parent->is_child_of(*this)) {
    log::errorf("{}: cannot be parented to its own descendant {}", self->name_, np->name_);
    return;
  }
  if (np && &np->world() != &self->world()) {
    log::errorf("{}: cannot be parented across worlds", self->name_);
    return;
  }
  // Read before parent_ changes, since later reads would go through the new parent. The reads also
  // clean the pose, so the mark_dirty below does not return early and does reach the queue.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossy_scale();
  World& world = self->world();
  SceneObject* old = self->parent_;
  if (old) std::erase(old->children_, self);
  else std::erase(world.roots_, self);
  self->parent_ = np;
  mark_dirty();
  mark_reparented();
  if (np) {
    np->children_.push_back(self);
    // A template's parts stay out of the running scene and vice versa.
    self->template_ = np->template_;
  } else if (!self->template_) {
    // Roots stay sorted by serial, so a detached object returns to its place in creation order:
    // serial 6 goes between 4 and 9.
    auto it = std::lower_bound(world.roots_.begin(), world.roots_.end(), self,
                               [](SceneObject* a, SceneObject* b) { return a->serial_ < b->serial_; });
    world.roots_.insert(it, self);
  }
  if (world_position_stays) {
    set_position(wp);
    set_rotation(wr);
    if (np) {
      Vec3 ps = np->transform_.lossy_scale();
      // Divides out the parent's scale: world scale 3 under a parent of 2 is stored as 1.5. An
      // axis where the parent's scale is 0 gets 0 instead of a division by zero.
      local_scale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      local_scale_ = ws;
    }
  }
  mark_dirty();
  std::vector<SceneObject*> changed;
  // The new ancestors may switch the subtree on or off. This runs after the links and pose are in
  // place, so the callbacks see the finished move.
  self->refresh_active(np ? np->active_in_hierarchy_ : true, changed);
  if (!changed.empty()) world.activate_tree(changed, self->active_in_hierarchy_);
}

Transform& Transform::root() {
  SceneObject* o = owner_;
  while (o->parent_) o = o->parent_;
  return o->transform_;
}

size_t Transform::child_count() const { return owner_->children_.size(); }
Transform* Transform::child(size_t i) const { return i < owner_->children_.size() ? &owner_->children_[i]->transform_ : nullptr; }

SceneObject* pick_by_path_part(const std::vector<SceneObject*>& candidates, std::string_view part) {
  std::string_view name = part;
  int nth = 1;
  // The last '#' splits the part, so "a#1#2" asks for the second "a#1". The suffix must be a whole
  // number from 1 up; "door#0" and "door#2x" are taken as plain names.
  if (size_t hash = part.rfind('#'); hash != std::string_view::npos && hash + 1 < part.size()) {
    std::string_view num = part.substr(hash + 1);
    int n = 0;
    auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), n);
    if (ec == std::errc() && end == num.data() + num.size() && n >= 1) {
      name = part.substr(0, hash);
      nth = n;
    }
  }
  std::vector<SceneObject*> same;
  for (SceneObject* c : candidates)
    if (c->name() == name) same.push_back(c);
  // Candidates come in sibling order, which can be rearranged, so creation order has to be
  // restored before counting.
  std::sort(same.begin(), same.end(), [](auto* a, auto* b) { return a->serial() < b->serial(); });
  if (nth <= int(same.size())) return same[size_t(nth - 1)];
  // The numbered reading wins; only when there are too few of that name is "crate#2" tried as a
  // literal name.
  for (SceneObject* c : candidates)
    if (c->name() == part) return c;
  return nullptr;
}

SceneObject* find_in_roots(const std::vector<SceneObject*>& roots, std::string_view path) {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  SceneObject* root = pick_by_path_part(roots, path.substr(0, slash));
  if (!root) return nullptr;
  // With nothing after the root's name the path is empty, and find then returns the root's own
  // transform.
  Transform* t = root->transform().find(slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1));
  return t ? &t->object() : nullptr;
}

Transform* Transform::find(std::string_view path) const {
  const SceneObject* cur = owner_;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" and "/a/b/" both resolve like "a/b".
    if (part.empty()) continue;
    cur = pick_by_path_part(cur->children_, part);
    if (!cur) return nullptr;
  }
  return const_cast<Transform*>(&cur->transform_);
}

bool Transform::is_child_of(const Transform& other) const {
  for (const SceneObject* o = owner_; o; o = o->parent_)
    if (o == other.owner_) return true;
  return false;
}

int Transform::sibling_index() const {
  const auto& list = owner_->parent_ ? owner_->parent_->children_ : owner_->world().roots();
  auto it = std::find(list.begin(), list.end(), owner_);
  // -1 means the object is in neither kind of list, as with a template that has no parent.
  return it == list.end() ? -1 : int(it - list.begin());
}

void Transform::set_as_last_sibling() {
  // Roots are left alone because their list is kept in serial order, which set_parent's search
  // relies on.
  if (!owner_->parent_) return;
  auto& list = owner_->parent_->children_;
  std::erase(list, owner_);
  list.push_back(owner_);
}

void Transform::set_as_first_sibling() {
  if (!owner_->parent_) return;
  auto& list = owner_->parent_->children_;
  std::erase(list, owner_);
  list.insert(list.begin(), owner_);
}

}  // namespace sl
