#pragma once
// The one bounded reader every content file goes through (docs/content.md, "Limits"): regular
// files only, a size cap per kind, paths kept inside the content folder, JSON parsed with a depth
// cap, and every problem returned as "file: place: what" instead of thrown. A new kind of file
// (skins, textures, language files, catalogues) adds a ContentKind and a row in the limits table.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sl {

enum class ContentKind { scene, template_file, material, clip, animator, sprite, model, model_buffer, sound, picture, input_script, language };

struct ContentLimits {
  const char* name;      // for messages: "scene", "model", ...
  size_t max_bytes;      // the largest file accepted
  int max_depth;         // deepest JSON nesting ([ and {), 0 for files that are not JSON
};

// Limits that hold for every reader and for the game that uses what they read.
namespace content_limit {
constexpr int64_t k_max_picture_pixels = 4096LL * 4096LL;  // width * height of one picture
constexpr int k_max_picture_side = 8192;                   // pixels, either side
constexpr size_t k_max_model_vertices = 1u << 20;          // vertices of one model, all primitives
constexpr size_t k_max_model_indices = 3u << 21;           // indices of one model
constexpr size_t k_max_model_node_visits = 1u << 16;       // node paths walked while flattening a model
constexpr size_t k_max_scene_objects = 500'000;            // objects one scene file (with its templates) makes
constexpr int k_max_object_depth = 64;                     // nested children, templates included
constexpr int k_max_template_nesting = 16;                 // templates placing templates
constexpr int k_max_prop_count = 100'000;                  // a count field that makes props
constexpr int k_max_particles = 100'000;                   // particles of one particle system
constexpr size_t k_max_clip_keys = 1u << 20;               // keys of one clip, all tracks
constexpr size_t k_max_clip_events = 10'000;               // events of one clip
constexpr double k_min_clip_length = 1e-3;                 // seconds: shorter clips are rejected
constexpr size_t k_quote = 200;                            // characters of the data one message quotes
}  // namespace content_limit

class ContentReader {
 public:
  static const ContentLimits& limits(ContentKind kind);

  // `relative` under `root` (the content folder); the resolved path, symlinks followed, must stay
  // inside `root`. Null with a located error otherwise.
  static std::optional<std::filesystem::path> resolve(const std::filesystem::path& root, const std::filesystem::path& relative,
                                                      const std::string& label, std::vector<std::string>& errors);
  // Whether `path` (symlinks followed) lies inside `root`.
  static bool is_inside(const std::filesystem::path& root, const std::filesystem::path& path);

  // The bytes of a regular file of at most `max_bytes`; a FIFO, device or directory is an error,
  // never a block or an endless read.
  static std::optional<std::string> read_file(const std::filesystem::path& path, const std::string& label, size_t max_bytes,
                                              std::vector<std::string>& errors);
  // resolve + read_file with the kind's limits.
  static std::optional<std::string> read(const std::filesystem::path& root, const std::filesystem::path& relative, ContentKind kind,
                                         const std::string& label, std::vector<std::string>& errors);

  // JSON with nesting at most `max_depth`; numbers out of range and syntax errors are located
  // errors ("label: line N: what"). Never throws.
  static std::optional<nlohmann::json> parse_json(std::string_view text, const std::string& label, int max_depth,
                                                  std::vector<std::string>& errors);
  // Only the depth scan of parse_json, for text another parser reads (glTF).
  static bool check_depth(std::string_view text, const std::string& label, int max_depth, std::vector<std::string>& errors);
  // read + parse_json.
  static std::optional<nlohmann::json> read_json(const std::filesystem::path& root, const std::filesystem::path& relative,
                                                 ContentKind kind, const std::string& label, std::vector<std::string>& errors);

  // At most content_limit::k_quote characters of `data`, with "..." when cut.
  static std::string quote(std::string_view data);
  // A JSON value as a short quote for an error line.
  static std::string quote_json(const nlohmann::json& value);
  // The 1-based line of byte `offset` in `text`.
  static int line_of(std::string_view text, size_t offset);
};

}  // namespace sl
