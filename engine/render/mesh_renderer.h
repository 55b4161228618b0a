#pragma once
// Draws a mesh with one material per slot. Shared materials are assets and never change;
// material() gives this renderer its own copy to change (made on the first call).
#include <memory>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace sl {

class MeshRenderer : public Component {
  SL_COMPONENT(MeshRenderer, Component)

 public:
  static void reflect(TypeBuilder<MeshRenderer>& t);
  bool wants_frame_hooks() const override { return false; }

  Asset<Mesh> mesh;
  // Slot 0. When both are given in a file, "material" replaces the first of "materials".
  Asset<Material> material_asset;
  std::vector<Asset<Material>> materials;  // every slot
  bool cast_shadows = true;
  bool receive_shadows = true;
  // Scenery that never moves: drawn merged with the other static renderers of its material and
  // layer (one draw for many). Moving or changing it after the first frame is not seen until a
  // static renderer is added, removed, enabled or disabled.
  bool is_static = false;
  // A lighter form of the mesh (the same outline, less detail) drawn beyond `far_distance`
  // metres as a 60-degree camera sees it: a narrower camera (a scope) scales the distance by its
  // zoom, so what it magnifies keeps its detail. 0: always the mesh. Skins never switch.
  Asset<Mesh> far_mesh;
  float far_distance = 0;

  // Number of material slots (at least 1 once any material is set).
  size_t material_count() const;
  // The shared asset in a slot, or null.
  const Material* shared_material(size_t slot = 0) const;
  // This renderer's own copy of the slot's material, copied from the shared asset on the first
  // call (a default "lit" material when the slot is empty). Changes touch this renderer only.
  Material& material(size_t slot = 0);
  // Whether material(slot) was called since the slot was last set.
  bool has_instance(size_t slot = 0) const;
  // Sets a slot's shared material and drops this renderer's copy of it.
  void set_material(const Asset<Material>& m, size_t slot = 0);
  // What the GPU draws in a slot: the renderer's copy if there is one, else the shared asset; null for none.
  const Material* drawn_material(size_t slot = 0) const;

  // The mesh's bounds in world space; an empty box at the object's position without a mesh.
  Bounds bounds() const;
  // Enabled, on an active object, with a mesh, and inside the view of any enabled camera whose
  // culling mask takes this object's layer.
  bool is_visible() const;

 private:
  const Asset<Material>* slot_asset(size_t slot) const;
  std::vector<std::shared_ptr<Material>> instances_;  // by slot; null where none was made
};

}  // namespace sl
