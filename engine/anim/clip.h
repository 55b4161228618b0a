#pragma once
// AnimationClip: keyed tracks over a child path and a property, plus timed message events.
// Loaded by name from content/clips/NAME.json.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace sl {

// What happens when playback passes the clip's end. `unset` means "use the player's default".
enum class WrapMode { unset, once, loop, ping_pong, clamp_forever };

// "once", "loop", "ping_pong", "clamp_forever"; false for anything else.
bool parse_wrap_mode(std::string_view text, WrapMode& out);
const char* wrap_mode_name(WrapMode mode);

enum class TrackProperty { position, rotation, scale, active, number, color };

struct AnimationTrack {
  std::string path;             // child path from the animated object; "" for the object itself
  std::string property;         // as written: "position", "Camera.field_of_view", ...
  TrackProperty kind = TrackProperty::position;
  std::string component;        // number/color tracks: the component type name
  std::string field;            // number/color tracks: the reflected field name
  int width = 3;                // values per key (3 vectors, 1 numbers/active, 4 colours)
  std::vector<float> times;     // seconds, non-decreasing
  std::vector<float> values;    // width values per key
  std::vector<Quat> rotations;  // rotation tracks: one per key, from the Euler degrees
  bool step = false;            // hold each key until the next (glTF "STEP"); else linear
};

struct AnimationEvent {
  float time = 0;        // seconds into the clip
  std::string function;  // message sent to the animated object
  Variant arg;           // none when the file gives no "arg"
};

struct AnimationClip {
  std::string name;
  float length = 1;                   // seconds, > 0
  WrapMode wrap_mode = WrapMode::unset;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time
};

// Builds a clip from its JSON; `label` (e.g. "clips/walk.json") starts every problem text.
// Returns null with every problem appended to `errors`.
std::shared_ptr<const AnimationClip> parse_clip(const Json& j, const std::string& name, const std::string& label,
                                               std::vector<std::string>& errors);
// The asset loader: reads and checks clips/NAME.json of the world's content folder.
std::shared_ptr<const AnimationClip> load_animation_clip(World& world, const std::string& name, std::string& error);

// Clips kept inside models: the asset "MODEL@CLIP" is the animation CLIP of
// content/models/MODEL.gltf (or .glb). The glTF reader installs the reader when it is linked in.
using ModelClipReader = std::function<std::shared_ptr<const AnimationClip>(const std::filesystem::path& file, const std::string& clip,
                                                                           std::string& error)>;
void set_model_clip_reader(ModelClipReader reader);

// Wrap modes are written by name in scene files.
template <>
struct Codec<WrapMode> {
  static bool load(WrapMode& v, const Json& j, LoadContext&, std::string& err);
  static Json save(const WrapMode& v, const SaveContext&);
};

}  // namespace sl
