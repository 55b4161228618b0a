#include "engine/render/mesh_renderer.h"

#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"

namespace sl {

SL_REGISTER(MeshRenderer)

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh);
  t.field("material", &MeshRenderer::material_asset);
  t.field("materials", &MeshRenderer::materials);
  t.field("cast_shadows", &MeshRenderer::cast_shadows);
  t.field("receive_shadows", &MeshRenderer::receive_shadows);
  t.field("static", &MeshRenderer::is_static);
  t.field("far_mesh", &MeshRenderer::far_mesh);
  t.field("far_distance", &MeshRenderer::far_distance).range(0, 1e6);
}

size_t MeshRenderer::material_count() const {
  if (!materials.empty()) return materials.size();
  return (material_asset || !instances_.empty()) ? 1 : 0;
}

const Asset<Material>* MeshRenderer::slot_asset(size_t slot) const {
  if (slot == 0 && material_asset) return &material_asset;
  if (slot < materials.size()) return &materials[slot];
  return nullptr;
}

const Material* MeshRenderer::shared_material(size_t slot) const {
  const Asset<Material>* a = slot_asset(slot);
  return a ? a->get() : nullptr;
}

Material& MeshRenderer::material(size_t slot) {
  if (instances_.size() <= slot) instances_.resize(slot + 1);
  auto& inst = instances_[slot];
  if (!inst) {
    const Material* shared = shared_material(slot);
    inst = shared ? std::make_shared<Material>(*shared) : std::make_shared<Material>();
    inst->set_name((shared ? shared->name() : std::string("Default")) + " (Instance)");
  }
  return *inst;
}

bool MeshRenderer::has_instance(size_t slot) const { return slot < instances_.size() && instances_[slot]; }

void MeshRenderer::set_material(const Asset<Material>& m, size_t slot) {
  if (slot == 0) material_asset = m;
  if (slot < materials.size() || slot > 0) {
    if (materials.size() <= slot) materials.resize(slot + 1);
    materials[slot] = m;
  }
  if (slot < instances_.size()) instances_[slot].reset();
}

const Material* MeshRenderer::drawn_material(size_t slot) const {
  if (has_instance(slot)) return instances_[slot].get();
  return shared_material(slot);
}

Bounds MeshRenderer::bounds() const {
  if (!mesh) return {transform().position(), Vec3(0)};
  return mesh->bounds.transformed(transform().local_to_world());
}

bool MeshRenderer::is_visible() const {
  if (!mesh || !is_active_and_enabled()) return false;
  return Camera::any_sees(world(), object().layer(), bounds());
}

}  // namespace sl
