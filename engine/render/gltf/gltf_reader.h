#pragma once
// The glTF 2.0 model reader (.gltf and .glb, through tinygltf); register_engine_types() installs
// it with Mesh::set_model_reader.
#include "engine/render/mesh.h"

namespace sl {

Mesh::ModelReader gltf_model_reader();

}  // namespace sl
