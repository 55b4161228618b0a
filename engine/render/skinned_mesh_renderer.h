#pragma once
// Draws a skinned mesh posed by bone objects. Every bone is a scene object below `root_bone`
// (this object when null), named after its joint and placed at the joint's rest pose; they are
// found by path at awake and made where a file does not list them. So an animation clip moves
// them like any child ("hips/spine/head".rotation), a collider on a bone follows it, and a
// ragdoll whose bodies sit on the bones takes the body over on the same objects.
#include <vector>

#include "engine/render/mesh_renderer.h"

namespace sl {

class SkinnedMeshRenderer : public MeshRenderer {
  SL_COMPONENT(SkinnedMeshRenderer, MeshRenderer)

 public:
  static void reflect(TypeBuilder<SkinnedMeshRenderer>& t);
  void awake() override;

  Ref<SceneObject> root_bone;  // the top bones' parent; null: this object

  // The bone objects by joint (as the mesh lists them), found or made on the first call; empty
  // for a rigid mesh. A destroyed bone reads null and its vertices keep their last pose.
  const std::vector<Ref<SceneObject>>& bones();
  // Bone world matrix times inverse bind, one per joint, into `out` (resized); the GPU skins
  // with these in world space. False when the mesh has no skeleton.
  bool joint_matrices(std::vector<Mat4>& out);
  // The joint's bone object by name, or null.
  SceneObject* bone(std::string_view joint_name);

 private:
  void bind_bones();
  std::vector<Ref<SceneObject>> bones_;
  const Mesh* bound_mesh_ = nullptr;
};

}  // namespace sl
