/*
 * Loads sprites from the content folder and works out which rectangle an image covers. Loading
 * goes from the name to the picture's header and then the optional JSON, and the first problem
 * ends it with a null result and one message. The drawing side takes the RectTransform's
 * rectangle, narrows it to the sprite's aspect in draw_rect, and cuts that down by the fill amount
 * in filled_rect. The reflect functions bind the names used in files to the fields.
 */
#include "engine/ui/graphics.h"

#include <fmt/format.h>

#include "engine/core/content_reader.h"
#include "engine/core/picture_header.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace sl {

SL_REGISTER(Graphic)
SL_REGISTER(Image)
SL_REGISTER(Text)

namespace {

// A sprite name is a plain name, optionally in sub-folders ("hud/crosshair"); never a path out.
bool valid_sprite_name(const std::string& name) {
  if (name.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t slash = name.find('/', start);
    // Each part between slashes is checked by itself: "hud/crosshair" checks "hud" and then
    // "crosshair".
    if (!World::is_valid_scene_name(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start))) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// Needs exactly n finite numbers, none negative. On failure `out` may be partly written, so
// callers must not use it then.
bool read_floats(const Json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
    if (!std::isfinite(out[i]) || out[i] < 0) return false;
  }
  return true;
}

std::shared_ptr<const Sprite> load_sprite(World& world, const std::string& name, std::string& error) {
  if (!valid_sprite_name(name)) {
    error = "a sprite name is a plain name (letters, digits, '_', '-', '.', folders with '/')";
    return nullptr;
  }
  const auto& root = world.config().content_dir;
  auto png = root / "sprites" / (name + ".png");
  std::vector<std::string> errors;
  std::string png_label = fmt::format("sprites/{}.png", name);
  std::error_code ec;
  // With the error code this overload does not throw; a path that cannot be examined is reported
  // as a missing file.
  if (!std::filesystem::exists(png, ec)) {
    error = fmt::format("{}: no such file", png_label);
    return nullptr;
  }
  // The picture's header is checked here, with the limits the renderer uses, so --check sees it.
  if (!ContentReader::resolve(root, std::filesystem::path("sprites") / (name + ".png"), png_label, errors) ||
      !PictureHeader::read(png, png_label, errors)) {
    error = errors.front();
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->file = png;
  auto meta = root / "sprites" / (name + ".json");
  // The JSON is optional: without it border and size stay 0. Once it exists, any fault in it fails
  // the whole sprite.
  if (std::filesystem::exists(meta, ec)) {
    std::string label = fmt::format("sprites/{}.json", name);
    std::optional<Json> parsed = ContentReader::read_json(root, std::filesystem::path("sprites") / (name + ".json"), ContentKind::sprite, label, errors);
    if (!parsed) {
      error = errors.front();
      return nullptr;
    }
    const Json& j = *parsed;
    if (!j.is_object()) {
      error = fmt::format("{}: not a JSON object", label);
      return nullptr;
    }
    // Walks the keys present instead of asking for known ones, so a misspelt key is an error and
    // not silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "border") {
        float b[4];
        if (!read_floats(it.value(), b, 4)) {
          error = fmt::format("{}: border: expected [left, bottom, right, top] of pixels >= 0", label);
          return nullptr;
        }
        sprite->border = {b[0], b[1], b[2], b[3]};
      } else if (it.key() == "size") {
        float s[2];
        if (!read_floats(it.value(), s, 2)) {
          error = fmt::format("{}: size: expected [width, height] of pixels >= 0", label);
          return nullptr;
        }
        sprite->size = {s[0], s[1]};
      } else {
        error = fmt::format("{}: unknown key '{}' (border, size)", label, ContentReader::quote(it.key()));
        return nullptr;
      }
    }
  }
  return sprite;
}

}  // namespace

std::shared_ptr<const Sprite> load_sprite_asset(World& world, const std::string& name, std::string& error) {
  return load_sprite(world, name, error);
}

void Graphic::reflect(TypeBuilder<Graphic>& t) {
  t.field("color", &Graphic::color);
  t.field("raycast_target", &Graphic::raycast_target);
}

RectTransform* Graphic::rect_transform() const { return object().get_component<RectTransform>(); }

void Image::reflect(TypeBuilder<Image>& t) {
  t.field("sprite", &Image::sprite);
  t.field("type", &Image::image_type);
  t.field("fill_method", &Image::fill_method);
  t.field("fill_origin", &Image::fill_origin);
  // Bound to the raw field, past the clamp in set_fill_amount. A file value of 2.5 is stored as it
  // is and reads as 1 through fill_amount().
  t.field("fill_amount", &Image::fill_amount_);
  t.field("fill_clockwise", &Image::fill_clockwise);
  t.field("preserve_aspect", &Image::preserve_aspect);
}

Rect Image::draw_rect() const {
  RectTransform* rt = rect_transform();
  Rect r = rt ? rt->rect() : Rect{};
  // Without a known sprite size there is no aspect to fit, so a sprite whose JSON gives no size
  // fills the whole rectangle here.
  if (!preserve_aspect || image_type == ImageType::sliced || !sprite || sprite->size.x <= 0 || sprite->size.y <= 0) return r;
  // Fit the sprite's aspect inside, centred on the pivot's share of the spare room.
  float aspect = sprite->size.x / sprite->size.y;
  Vec2 p = rt->pivot;
  // Too wide: a 200x100 rectangle with a square sprite narrows to 100, and a centred pivot moves x
  // by half of the spare 100, that is 50. The epsilon avoids dividing by a zero height.
  if (r.width / std::max(r.height, k_epsilon) > aspect) {
    float w = r.height * aspect;
    r.x += (r.width - w) * p.x;
    r.width = w;
  } else {
    // Too tall, the same on the other axis: 100x200 with a square sprite becomes 100 high, and a
    // pivot.y of 0 leaves it at the bottom.
    float h = r.width / aspect;
    r.y += (r.height - h) * p.y;
    r.height = h;
  }
  return r;
}

Rect Image::filled_rect() const {
  Rect r = draw_rect();
  if (image_type != ImageType::filled) return r;
  float a = fill_amount();
  if (fill_method == FillMethod::horizontal) {
    float w = r.width * a;
    // Origin 1 keeps the right edge fixed: width 200 filled to 0.25 shows 50, starting 150 further
    // right. Any other origin fills from the left.
    if (fill_origin == 1) r.x += r.width - w;
    r.width = w;
  } else if (fill_method == FillMethod::vertical) {
    float h = r.height * a;
    // Keeps the top edge fixed in the same way: height 80 at 0.5 shows the upper 40.
    if (fill_origin == 1) r.y += r.height - h;
    r.height = h;
  }
  return r;
}

void Text::reflect(TypeBuilder<Text>& t) {
  t.field("text", &Text::text);
  t.field("font", &Text::font);
  t.field("font_size", &Text::font_size);
  t.field("alignment", &Text::alignment);
  t.field("rtl", &Text::rtl);
  t.field("best_fit", &Text::best_fit);
  t.field("best_fit_min_size", &Text::best_fit_min_size);
  t.field("best_fit_max_size", &Text::best_fit_max_size);
}

}  // namespace sl
