/*
 * Puts a heat material over a figure's listed meshes and takes it off again. Switching on records
 * in `saved_` what each mesh wore, then paints its slots; switching back writes either a designer
 * material or that record, then empties it. `heat_on_` ties the two together: while it is set,
 * another switch on repaints but records nothing. Hiding and showing go through the objects'
 * active flag and touch none of this state.
 */
#include "mission/HideMesh.h"

#include <algorithm>

#include "actors/enemy_damage.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

SL_REGISTER(HideMesh)

namespace {

// For slot 0 a set `material_asset` wins over the list. A slot beyond the list gives an empty
// asset, so the saved entries still line up with the slot numbers.
sl::Asset<sl::Material> shared_slot(const sl::MeshRenderer& r, size_t slot) {
  if (slot == 0 && r.material_asset) return r.material_asset;
  return slot < r.materials.size() ? r.materials[slot] : sl::Asset<sl::Material>{};
}

// The mesh's own renderer: a skinned one when it has one, else a plain one.
sl::MeshRenderer* renderer_of(sl::SceneObject& mesh, bool& skinned) {
  if (auto* s = mesh.get_component<sl::SkinnedMeshRenderer>()) {
    skinned = true;
    return s;
  }
  skinned = false;
  return mesh.get_component<sl::MeshRenderer>();
}

}  // namespace

void HideMesh::reflect(sl::TypeBuilder<HideMesh>& t) {
  t.field("meshes", &HideMesh::meshes);
  t.field("heat_mat", &HideMesh::heat_mat);
  t.field("origanl_mat_enemies", &HideMesh::origanl_mat_enemies);
  t.field("origanl_mat_gun", &HideMesh::origanl_mat_gun);
  t.message("HideTheMesh", &HideMesh::HideTheMesh);
  t.message("ShowTheMesh", &HideMesh::ShowTheMesh);
  t.message("change_tex", &HideMesh::change_tex);
  t.message("back_to_orignal", &HideMesh::back_to_orignal);
}

void HideMesh::set_meshes_active(bool active) {
  for (auto& m : meshes)
    if (m) m->set_active(active);
}

void HideMesh::HideTheMesh() { set_meshes_active(false); }
void HideMesh::ShowTheMesh() { set_meshes_active(true); }

void HideMesh::change_tex() {
  // Set before the heat material is checked, so the soldier gets the flag even when no material
  // was assigned.
  if (auto* dmg = object().get_component<enemy_damage>()) dmg->is_night_vision = true;
  if (!heat_mat) return;
  for (auto& m : meshes) {
    if (!m) continue;
    bool skinned = false;
    sl::MeshRenderer* r = renderer_of(*m, skinned);
    if (!r) continue;
    // Only the first switch remembers: a second one would save the heat material itself.
    if (!heat_on_) {
      Saved s{m, {}};
      // A renderer that reports 0 materials is treated as having one, so slot 0 is still saved and
      // painted.
      for (size_t i = 0; i < std::max<size_t>(r->material_count(), 1); ++i) s.slots.push_back(shared_slot(*r, i));
      saved_.push_back(std::move(s));
    }
    for (size_t i = 0; i < std::max<size_t>(r->material_count(), 1); ++i) r->set_material(heat_mat, i);
  }
  heat_on_ = true;
}

void HideMesh::back_to_orignal() {
  for (auto& m : meshes) {
    if (!m) continue;
    bool skinned = false;
    sl::MeshRenderer* r = renderer_of(*m, skinned);
    if (!r) continue;
    const sl::Asset<sl::Material>& original = skinned ? origanl_mat_enemies : origanl_mat_gun;
    if (original) {
      for (size_t i = 0; i < std::max<size_t>(r->material_count(), 1); ++i) r->set_material(original, i);
      continue;
    }
    // No designer material: the mesh gets back what it wore before the heat view, if it had one.
    auto it = std::find_if(saved_.begin(), saved_.end(), [&](const Saved& s) { return s.mesh.get() == m.get(); });
    // Nothing was recorded for this mesh, for instance because the heat view was not on; it keeps
    // its present materials.
    if (it == saved_.end()) continue;
    for (size_t i = 0; i < it->slots.size(); ++i) r->set_material(it->slots[i], i);
  }
  saved_.clear();
  heat_on_ = false;
}
