#pragma once
// The UI service: lays out every root canvas, raycasts the pointer into the UI and turns finger 0
// into presses, clicks, slider drags and scroll drags. Pointer input comes from sl::Input only.
// Layout runs in on_input (before events) and in after_late_update (for drawing).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/service.h"
#include "engine/ui/ui_types.h"

namespace sl {

class Canvas;
class Transform;
class Graphic;
class RectTransform;
class Selectable;
class Button;

// One raycast target under a point. Pointers are valid within the current call only.
struct UiHit {
  SceneObject* object = nullptr;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
};

class EventSystem final : public Service {
 public:
  // Pixels the pointer travels before a press on a scroll view becomes a drag.
  static constexpr float k_drag_threshold = 10;

  explicit EventSystem(World& world);
  ~EventSystem() override;

  // Whether a finger is over a raycast target: -1 or 0 is finger 0 (the left mouse button or the
  // first touch), another id that finger; false for a finger that is not down. Read at the start
  // of the frame, before presses are handled (the frame a finger lifts still counts).
  bool is_pointer_over_ui(int finger_id = -1) const;
  // The selected object (the last interactable selectable pressed); null for none.
  SceneObject* current_selected() const { return selected_.get(); }
  // Selects an object (null clears).
  void set_selected(SceneObject* object);
  // Every raycast target under a pixel point, top-most first: canvases by sorting_order, then
  // later in the hierarchy above earlier, children above their parent.
  std::vector<UiHit> raycast_all(const Vec2& point) const;
  // The top-most raycast target, or an empty hit.
  UiHit raycast(const Vec2& point) const;
  // Pins every root canvas to the screen and positions every RectTransform under it.
  void layout();
  // Root canvases in draw order (bottom first), for the renderer.
  std::vector<Canvas*> canvases_in_draw_order() const;
  // The object being held by finger 0 (a selectable), or null.
  SceneObject* pressed_object() const;

  // Canvases tell the service when they come and go.
  void add_canvas(Canvas& canvas);
  void remove_canvas(Canvas& canvas);
  // A selectable that goes inactive drops its selection and press.
  void forget(Selectable& selectable);

  void on_input() override;
  void after_late_update() override;
  void on_scene_activated() override;
  Json dump() const override;
  const char* name() const override { return "ui"; }

 private:
  void layout_canvas(Canvas& canvas);
  void note_moves(Transform& parent);
  void press(const Vec2& point);
  void move(const Vec2& point);
  void release(const Vec2& point, bool canceled);
  void clear_press();
  struct LocalRay;
  bool hit_canvas(Canvas& canvas, const Vec2& point, std::vector<UiHit>* all, UiHit& top) const;
  bool hit_subtree(SceneObject& object, Canvas& canvas, const LocalRay& ray, const Rect& parent_rect, bool is_canvas,
                   std::vector<UiHit>* all, UiHit& top) const;
  std::optional<Vec2> resolve_click(SceneObject& target, std::string& error);

  World& world_;
  std::vector<Ref<Canvas>> canvases_;  // enabled canvases, in the order they were enabled
  Ref<SceneObject> selected_;
  Ref<Selectable> pressed_;            // the selectable finger 0 went down on
  Ref<Selectable> drag_target_;        // slider or scroll view the press may drag
  bool eligible_for_click_ = false;
  bool dragging_ = false;
  Vec2 press_point_{0};
  Vec2 pointer_{0};
  bool pointer_down_ = false;
  bool over_ui_mouse_ = false;         // finger 0 / mouse
  std::map<int, bool> over_ui_;        // other fingers that are down
};

}  // namespace sl
