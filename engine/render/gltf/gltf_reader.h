#pragma once
// The glTF 2.0 model reader (.gltf and .glb, through tinygltf); register_engine_types() installs
// it with Mesh::set_model_reader, and its clip reader with set_model_clip_reader.
#include "engine/anim/clip.h"
#include "engine/render/mesh.h"

namespace sl {

Mesh::ModelReader gltf_model_reader();
// Clips named MODEL@CLIP, read from the model's glTF animations.
ModelClipReader gltf_clip_reader();

}  // namespace sl
