#pragma once
// What the UI draws: images and texts on a RectTransform. Pixels, fonts and glyphs are the
// renderer's business; this is the model it reads.
#include <filesystem>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui_types.h"

namespace sl {

class RectTransform;

// A picture under content/sprites: NAME.png, with an optional NAME.json {"border": [l, b, r, t], "size": [w, h]}.
struct Sprite {
  std::string name;
  std::filesystem::path file;  // the .png, for the renderer to load
  Vec4 border{0};              // pixels kept unstretched when sliced: left, bottom, right, top
  Vec2 size{0};                // pixels; 0 when not given (the renderer learns it from the file)
};

// The asset loader: sprites/NAME.png with its optional sprites/NAME.json (border, size).
std::shared_ptr<const Sprite> load_sprite_asset(World& world, const std::string& name, std::string& error);

// Base of every drawn UI element.
class Graphic : public Component {
  SL_COMPONENT(Graphic, Component)

 public:
  static void reflect(TypeBuilder<Graphic>& t);

  Color color;                  // multiplies the picture or text
  bool raycast_target = true;   // takes presses (and hides what is below)

  // The RectTransform on the same object; null when there is none.
  RectTransform* rect_transform() const;
  bool wants_frame_hooks() const override { return false; }
};

class Image : public Graphic {
  SL_COMPONENT(Image, Graphic)

 public:
  static void reflect(TypeBuilder<Image>& t);

  Asset<Sprite> sprite;                          // none draws a plain rectangle of `color`
  ImageType image_type = ImageType::simple;  // "type" in files
  FillMethod fill_method = FillMethod::horizontal;
  // Where filling starts: horizontal 0 left / 1 right; vertical 0 bottom / 1 top;
  // radial 0 bottom, 1 right, 2 top, 3 left.
  int fill_origin = 0;
  bool fill_clockwise = true;                    // radial only
  bool preserve_aspect = false;                  // simple and filled: fit the sprite's aspect inside the rect

  float fill_amount() const { return clamp01(fill_amount_); }  // 0..1
  void set_fill_amount(float amount) { fill_amount_ = clamp01(amount); }
  // The rectangle the picture covers before filling, in local canvas units (see RectTransform::rect).
  Rect draw_rect() const;
  // The part shown by a horizontal or vertical fill, in local canvas units; the whole draw_rect
  // for other types and for radial fills (the renderer cuts the wedge).
  Rect filled_rect() const;

 private:
  float fill_amount_ = 1;
};

class Text : public Graphic {
  SL_COMPONENT(Text, Graphic)

 public:
  static void reflect(TypeBuilder<Text>& t);
  Text() { raycast_target = false; }

  std::string text;
  std::string font;                               // font name; "" for the default font
  int font_size = 14;                             // canvas units
  TextAnchor alignment = TextAnchor::upper_left;
  bool rtl = false;                               // lay the text out right to left
  bool best_fit = false;                          // shrink or grow between the two sizes to fit the rect
  int best_fit_min_size = 10;
  int best_fit_max_size = 40;
};

}  // namespace sl
