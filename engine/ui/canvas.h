#pragma once
// Screen-space canvases and the rectangles laid out on them.
// A canvas is pinned to the screen every layout pass whatever its parents do: world position at
// the screen centre, identity world rotation, lossy scale = scale_factor(). Below it, a UI object's
// world position is its pivot's screen point in pixels (origin bottom left); its local units are
// canvas units (pixels / scale_factor()).
#include <array>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui_types.h"

namespace sl {

class EventSystem;

class Canvas : public Component {
  SL_COMPONENT(Canvas, Component)

 public:
  static void reflect(TypeBuilder<Canvas>& t);

  Vec2 reference_resolution{1280, 720};  // canvas units the layout was designed for; must be positive
  float match_width_or_height = 0;       // 0 = scale with the width, 1 = with the height (clamped 0..1)
  int sorting_order = 0;                 // higher draws (and takes presses) on top

  // Pixels per canvas unit for the World's current screen size.
  float scale_factor() const;
  // Log-average of the width and height ratios, weighted by `match` (0..1).
  static float scale_factor_for(Vec2 screen, Vec2 reference, float match);
  // The canvas rectangle in canvas units: the screen size divided by scale_factor().
  Vec2 size() const;
  // True when no ancestor carries a canvas (only root canvases are pinned and sorted).
  bool is_root() const;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  bool wants_frame_hooks() const override { return false; }
};

class RectTransform : public Component {
  SL_COMPONENT(RectTransform, Component)

 public:
  static void reflect(TypeBuilder<RectTransform>& t);

  Vec2 anchor_min{0.5f, 0.5f};      // fractions of the parent rectangle
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};           // fraction of this rectangle the position refers to
  Vec2 size_delta{100, 100};        // canvas units added to the anchors' span
  Vec2 anchored_position{0, 0};     // pivot relative to the anchors' reference point, canvas units

  // This rectangle relative to its pivot, in canvas units.
  Rect rect() const;
  // The parent's rectangle (the canvas's for a direct child; empty when the parent is no UI object).
  Rect parent_rect() const;
  // The four corners in pixels (bottom left, top left, top right, bottom right), as last laid out.
  std::array<Vec2, 4> screen_corners() const;
  // Bounds of the corners in pixels, origin bottom left.
  Rect screen_rect() const;
  // Whether a pixel point falls inside the rectangle (rotation respected, edges inside).
  bool contains_screen_point(const Vec2& point) const;
  // Puts the pivot on a pixel point now and keeps it there through later layouts.
  void set_position_from_screen(const Vec2& point);
  // Sets anchored_position and moves the transform at once.
  void set_anchored_position(const Vec2& position);
  // The root canvas above (or on) this object; null when there is none.
  Canvas* canvas() const;

  void awake() override;
  bool wants_frame_hooks() const override { return false; }

 private:
  friend class EventSystem;
  Vec2 reference_point() const;  // where the anchors put the pivot before anchored_position
  // The local position the layout last wrote; a different one means code moved the transform.
  Vec3 laid_out_local_{0};
  bool laid_out_ = false;
  bool moved_ = false;   // within a layout pass: code moved it to moved_to_ (world)
  Vec3 moved_to_{0};
};

}  // namespace sl
