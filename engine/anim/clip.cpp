/*
 * Turns clip JSON into checked AnimationClip objects and picks where a named clip comes from.
 * load_animation_clip sends names containing '@' to an installed model reader and reads the rest
 * from the clips folder through parse_clip, which runs parse_track on each track. Problems are
 * gathered in a list instead of stopping at the first, and a clip is handed out only if parsing
 * added none. The reader is shared by all worlds and must be set before a model clip is asked for.
 */
#include "engine/anim/clip.h"

#include <algorithm>
#include <fstream>

#include "engine/anim/detail/json_file.h"
#include "engine/core/content_reader.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

namespace {

// WrapMode::unset has no entry here, so wrap_mode_name falls through to "default" and
// parse_wrap_mode rejects that word.
constexpr std::pair<const char*, WrapMode> k_wrap_names[] = {
    {"once", WrapMode::once}, {"loop", WrapMode::loop}, {"ping_pong", WrapMode::ping_pong}, {"clamp_forever", WrapMode::clamp_forever}};

// The integer test must come before is_number, which is also true for integers and would turn 3
// into 3.0f. Null, lists and objects give an empty Variant.
Variant variant_from_json(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return int(j.get<int64_t>());
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  return {};
}

// Sets the track's kind and its width, the count of values each key holds after its time. Width 0
// means undecided; parse_track settles it from the first key.
bool parse_property(AnimationTrack& t, std::string& err) {
  const std::string& p = t.property;
  if (p == "position" || p == "scale") {
    t.kind = p == "position" ? TrackProperty::position : TrackProperty::scale;
    t.width = 3;
  } else if (p == "rotation") {
    t.kind = TrackProperty::rotation;
    t.width = 3;
  } else if (p == "active") {
    t.kind = TrackProperty::active;
    t.width = 1;
  } else {
    size_t dot = p.find('.');
    // Exactly one dot with text on both sides is accepted: "Light.range" splits into "Light" and
    // "range", while ".range", "Light." and "A.b.c" are errors.
    if (dot == std::string::npos || dot == 0 || dot + 1 == p.size() || p.find('.', dot + 1) != std::string::npos) {
      err = fmt::format("unknown property '{}' (position, rotation, scale, active or Component.field)", p);
      return false;
    }
    t.component = p.substr(0, dot);
    t.field = p.substr(dot + 1);
    t.kind = TrackProperty::number;  // a colour when its keys carry 3 or 4 values
    t.width = 0;
  }
  return true;
}

// Stops at the first bad key and may leave the track half filled. That does no harm, because the
// error it appended makes parse_clip drop the whole clip.
void parse_track(const Json& jt, const std::string& where, AnimationTrack& t, std::vector<std::string>& errors) {
  if (!jt.is_object()) {
    errors.push_back(fmt::format("{}: expected an object", where));
    return;
  }
  for (auto it = jt.begin(); it != jt.end(); ++it)
    if (it.key() != "path" && it.key() != "property" && it.key() != "keys")
      errors.push_back(fmt::format("{}: unknown key '{}'", where, ContentReader::quote(it.key())));
  if (auto p = jt.find("path"); p != jt.end()) {
    if (p->is_string()) t.path = p->get<std::string>();
    else if (!p->is_null()) errors.push_back(fmt::format("{}.path: expected a string", where));
  }
  auto prop = jt.find("property");
  if (prop == jt.end() || !prop->is_string()) {
    errors.push_back(fmt::format("{}.property: expected a string", where));
    return;
  }
  t.property = prop->get<std::string>();
  std::string err;
  if (!parse_property(t, err)) {
    errors.push_back(fmt::format("{}.property: {}", where, err));
    return;
  }
  auto keys = jt.find("keys");
  if (keys == jt.end() || !keys->is_array() || keys->empty()) {
    errors.push_back(fmt::format("{}.keys: expected a list of at least one key", where));
    return;
  }
  for (size_t k = 0; k < keys->size(); ++k) {
    const Json& key = (*keys)[k];
    std::string kw = fmt::format("{}.keys[{}]", where, k);
    // Runs for the first key only, since both outcomes set a width above 0. [0, 5] makes a number
    // track, [0, 1, 0, 0] a colour; later keys must then fit that choice.
    if (t.kind == TrackProperty::number && t.width == 0) {
      // The first key decides between a number (1 value) and a colour (3 or 4 values).
      size_t n = key.is_array() ? key.size() : 0;
      if (n == 2) t.width = 1;
      else if (n == 4 || n == 5) t.kind = TrackProperty::color, t.width = 4;
      else {
        errors.push_back(fmt::format("{}: expected 2 numbers (time, value) or 4-5 (time, r, g, b[, a])", kw));
        return;
      }
    }
    size_t want = size_t(t.width) + 1;
    // Tested for each key, so one colour track may mix keys with and without alpha.
    bool colour_rgb = t.kind == TrackProperty::color && key.is_array() && key.size() == 4;
    if (!key.is_array() || (key.size() != want && !colour_rgb)) {
      errors.push_back(fmt::format("{}: expected {} numbers", kw, want));
      return;
    }
    for (size_t i = 0; i < key.size(); ++i) {
      const Json& v = key[i];
      // An active track may write its value as true or false, stored as 1 or 0; the time in slot 0
      // must still be a number.
      bool ok = v.is_number() || (t.kind == TrackProperty::active && i == 1 && v.is_boolean());
      if (!ok) {
        errors.push_back(fmt::format("{}[{}]: expected a number", kw, i));
        return;
      }
      float f = v.is_boolean() ? (v.get<bool>() ? 1.0f : 0.0f) : v.get<float>();
      if (!std::isfinite(f)) {
        errors.push_back(fmt::format("{}[{}]: not a finite number", kw, i));
        return;
      }
      if (i == 0) {
        if (f < 0) {
          errors.push_back(fmt::format("{}: time {} is negative", kw, f));
          return;
        }
        // Equal times pass, so two keys at the same moment can make a jump. Times therefore never
        // decrease within a track.
        if (!t.times.empty() && f < t.times.back()) {
          errors.push_back(fmt::format("{}: time {} comes before the previous key's {}", kw, f, t.times.back()));
          return;
        }
        t.times.push_back(f);
      } else {
        t.values.push_back(f);
      }
    }
    // Filling in alpha 1 keeps four values per key, so the values of key k always start at index k
    // * 4.
    if (colour_rgb) t.values.push_back(1.0f);
    // Euler angles stay in values and the matching quaternion goes to rotations, so both hold one
    // entry per key in the same order.
    if (t.kind == TrackProperty::rotation) {
      const float* e = &t.values[t.values.size() - 3];
      t.rotations.push_back(quat_from_euler(Vec3(e[0], e[1], e[2])));
    }
  }
}

}  // namespace

// Leaves out untouched when the text matches no name.
bool parse_wrap_mode(std::string_view text, WrapMode& out) {
  for (auto& [n, m] : k_wrap_names)
    if (text == n) {
      out = m;
      return true;
    }
  return false;
}

const char* wrap_mode_name(WrapMode mode) {
  for (auto& [n, m] : k_wrap_names)
    if (m == mode) return n;
  return "default";
}

Json Codec<WrapMode>::save(const WrapMode& v, const SaveContext&) { return wrap_mode_name(v); }

bool Codec<WrapMode>::load(WrapMode& v, const Json& j, LoadContext&, std::string& err) {
  // "default" is tested first because parse_wrap_mode does not know it. On failure v keeps its old
  // value.
  if (j.is_string() && (j.get<std::string>() == "default" || parse_wrap_mode(j.get<std::string>(), v))) {
    if (j.get<std::string>() == "default") v = WrapMode::unset;
    return true;
  }
  err = "expected \"once\", \"loop\", \"ping_pong\", \"clamp_forever\" or \"default\"";
  return false;
}

std::shared_ptr<const AnimationClip> parse_clip(const Json& j, const std::string& name, const std::string& label,
                                               std::vector<std::string>& errors) {
  // The list may already hold the caller's errors, so success is judged by whether it grew, not by
  // whether it is empty.
  size_t before = errors.size();
  if (!j.is_object()) {
    errors.push_back(fmt::format("{}: expected an object", label));
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "length" && it.key() != "wrap_mode" && it.key() != "tracks" && it.key() != "events")
      errors.push_back(fmt::format("{}: unknown key '{}'", label, ContentReader::quote(it.key())));

  auto len = j.find("length");
  // Writing !(x > 0) instead of x <= 0 also rejects NaN. A refused length leaves the struct's
  // default in place, and event times below are still compared with that.
  if (len == j.end() || !len->is_number() || !(len->get<float>() > 0) || !std::isfinite(len->get<float>()))
    errors.push_back(fmt::format("{}: length: expected a number of seconds above 0", label));
  else if (len->get<double>() < content_limit::k_min_clip_length)
    errors.push_back(fmt::format("{}: length: {} s is shorter than the shortest clip, {} s", label, len->get<double>(), content_limit::k_min_clip_length));
  else
    clip->length = len->get<float>();

  // A missing or null wrap_mode keeps the struct's default. The word "default" is an error here,
  // though the codec above accepts it.
  if (auto w = j.find("wrap_mode"); w != j.end() && !w->is_null()) {
    if (!w->is_string() || !parse_wrap_mode(w->get<std::string>(), clip->wrap_mode))
      errors.push_back(fmt::format("{}: wrap_mode: expected \"once\", \"loop\", \"ping_pong\" or \"clamp_forever\"", label));
  }

  if (auto tr = j.find("tracks"); tr != j.end()) {
    if (!tr->is_array()) {
      errors.push_back(fmt::format("{}: tracks: expected a list", label));
    } else {
      // Keys are totalled over all tracks before any is parsed, so a clip over the limit costs one
      // error and no track parsing; the loop condition below skips them all.
      size_t keys = 0;
      for (auto& t : *tr)
        if (t.is_object() && t.contains("keys") && t["keys"].is_array()) keys += t["keys"].size();
      if (keys > content_limit::k_max_clip_keys)
        errors.push_back(fmt::format("{}: tracks: {} keys is over the limit of {}", label, keys, content_limit::k_max_clip_keys));
      for (size_t i = 0; i < tr->size() && keys <= content_limit::k_max_clip_keys; ++i) {
        AnimationTrack t;
        parse_track((*tr)[i], fmt::format("{}: tracks[{}]", label, i), t, errors);
        clip->tracks.push_back(std::move(t));
      }
    }
  }

  if (auto ev = j.find("events"); ev != j.end()) {
    if (!ev->is_array()) {
      errors.push_back(fmt::format("{}: events: expected a list", label));
    } else if (ev->size() > content_limit::k_max_clip_events) {
      errors.push_back(fmt::format("{}: events: {} events is over the limit of {}", label, ev->size(), content_limit::k_max_clip_events));
    } else {
      for (size_t i = 0; i < ev->size(); ++i) {
        const Json& je = (*ev)[i];
        std::string where = fmt::format("{}: events[{}]", label, i);
        if (!je.is_object()) {
          errors.push_back(fmt::format("{}: expected an object", where));
          continue;
        }
        AnimationEvent e;
        for (auto it = je.begin(); it != je.end(); ++it)
          if (it.key() != "time" && it.key() != "function" && it.key() != "arg")
            errors.push_back(fmt::format("{}: unknown key '{}'", where, ContentReader::quote(it.key())));
        auto t = je.find("time");
        // The small tolerance lets an event sit right at the clip's end despite float rounding:
        // with length 1, a time of 1 passes and 1.1 fails.
        if (t == je.end() || !t->is_number() || t->get<float>() < 0)
          errors.push_back(fmt::format("{}.time: expected a number of seconds, 0 or more", where));
        else if (t->get<float>() > clip->length + 1e-6f)
          errors.push_back(fmt::format("{}.time: {} is past the clip's length {}", where, t->get<float>(), clip->length));
        else
          e.time = t->get<float>();
        auto f = je.find("function");
        if (f == je.end() || !f->is_string() || f->get<std::string>().empty())
          errors.push_back(fmt::format("{}.function: expected a message name", where));
        else
          e.function = f->get<std::string>();
        if (auto a = je.find("arg"); a != je.end()) {
          if (!a->is_null() && !a->is_boolean() && !a->is_number() && !a->is_string())
            errors.push_back(fmt::format("{}.arg: expected a bool, number or string", where));
          e.arg = variant_from_json(*a);
        }
        clip->events.push_back(std::move(e));
      }
      // The sort is stable, so events sharing a time keep their file order.
      std::stable_sort(clip->events.begin(), clip->events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    }
  }
  if (errors.size() != before) return nullptr;
  return clip;
}

namespace {

// A function-local static is built on first use, so a reader can be installed even during static
// initialization. It is empty until then, which load_model_clip tests for.
ModelClipReader& model_clip_reader() {
  static ModelClipReader reader;
  return reader;
}

std::shared_ptr<const AnimationClip> load_model_clip(World& world, const std::string& name, std::string& error) {
  // Splits at the first '@': "hero@run" gives model "hero" and clip "run", and "hero@a@b" gives
  // clip "a@b". The caller has already checked that an '@' is present.
  const size_t at = name.find('@');
  const std::string model = name.substr(0, at), clip = name.substr(at + 1);
  // The model part is a plain asset name, so a clip field never reaches outside models/.
  if (!World::is_valid_scene_name(model)) {
    error = fmt::format("clip '{}': '{}' is not a plain asset name", ContentReader::quote(name), ContentReader::quote(model));
    return nullptr;
  }
  if (!model_clip_reader()) {
    error = fmt::format("models/{}: this build has no glTF reader", model);
    return nullptr;
  }
  // The first file that exists decides: with both present .gltf wins, and a failure to read the
  // clip from it is returned without trying .glb.
  for (const char* ext : {".gltf", ".glb"}) {
    std::filesystem::path file = world.config().content_dir / "models" / (model + ext);
    // The error_code overload does not throw; a path that cannot be examined counts as absent.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    std::string err;
    auto out = model_clip_reader()(file, clip, err);
    if (!out) error = fmt::format("models/{}{}: clip '{}': {}", model, ext, clip, err);
    return out;
  }
  error = fmt::format("clip '{}': no models/{}.gltf or .glb", name, model);
  return nullptr;
}

}  // namespace

// Replaces any earlier reader; passing an empty one makes model clips fail with an error again.
void set_model_clip_reader(ModelClipReader reader) { model_clip_reader() = std::move(reader); }

// Returns null on failure. For JSON clips, error is written only then, with all collected problems
// joined into one text.
std::shared_ptr<const AnimationClip> load_animation_clip(World& world, const std::string& name, std::string& error) {
  if (name.find('@') != std::string::npos) return load_model_clip(world, name, error);
  std::string label = "clips/" + name + ".json";
  std::vector<std::string> errors;
  std::optional<Json> j = anim_detail::read_json_file(world, "clips", name, label, errors);
  std::shared_ptr<const AnimationClip> clip;
  // Skipped when no JSON came back, which leaves clip null so that the reading errors are reported
  // by the same path as parsing errors.
  if (j) clip = parse_clip(*j, name, label, errors);
  if (!clip) error = anim_detail::join_errors(errors);
  return clip;
}

}  // namespace sl
