#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/reflect_codecs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace sl {

SL_REGISTER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
  t.field("root_bone", &SkinnedMeshRenderer::root_bone);
}

void SkinnedMeshRenderer::awake() { bind_bones(); }

void SkinnedMeshRenderer::bind_bones() {
  bound_mesh_ = mesh.get();
  bones_.clear();
  if (!bound_mesh_ || bound_mesh_->joints.empty()) return;
  SceneObject* root = root_bone ? root_bone.get() : &object();
  std::vector<SceneObject*> made(bound_mesh_->joints.size(), nullptr);
  for (size_t i = 0; i < bound_mesh_->joints.size(); ++i) {
    const Mesh::Joint& j = bound_mesh_->joints[i];
    SceneObject* parent = j.parent >= 0 ? made[size_t(j.parent)] : root;
    SceneObject* bone = nullptr;
    if (parent) {
      // A file may list the bone (to put a collider on it); otherwise it is made at rest.
      for (size_t c = 0; c < parent->transform().child_count() && !bone; ++c)
        if (parent->transform().child(c)->object().name() == j.name) bone = &parent->transform().child(c)->object();
      if (!bone) {
        bone = &world().create_object(j.name, parent);
        bone->set_layer(object().layer());
        bone->transform().set_local_position(j.position);
        bone->transform().set_local_rotation(j.rotation);
        bone->transform().set_local_scale(j.scale);
      }
    }
    made[i] = bone;
    bones_.push_back(bone ? Ref<SceneObject>(bone) : Ref<SceneObject>());
  }
}

const std::vector<Ref<SceneObject>>& SkinnedMeshRenderer::bones() {
  if (bound_mesh_ != mesh.get()) bind_bones();
  return bones_;
}

SceneObject* SkinnedMeshRenderer::bone(std::string_view joint_name) {
  const auto& b = bones();
  for (size_t i = 0; i < b.size(); ++i)
    if (bound_mesh_->joints[i].name == joint_name) return b[i].get();
  return nullptr;
}

bool SkinnedMeshRenderer::joint_matrices(std::vector<Mat4>& out) {
  const auto& b = bones();
  if (b.empty()) return false;
  out.resize(b.size());
  const Mat4& fallback = transform().local_to_world();
  for (size_t i = 0; i < b.size(); ++i) {
    const Mat4& world = b[i] ? b[i]->transform().local_to_world() : fallback;
    out[i] = world * bound_mesh_->joints[i].inverse_bind;
  }
  return true;
}

}  // namespace sl
