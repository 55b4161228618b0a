/*
 * Passes text to the current share layer, records each attempt and shows a short on-screen notice
 * after a success. share() rejects empty or overlong text before the layer sees it, and
 * show_notice() builds the strip or reuses the one still up. after_update() counts the notice down
 * and destroys it. The layer pointer is never null as long as the constructor was given a
 * fallback.
 */
#include "engine/platform/share.h"
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"

namespace sl {

ShareSheet* find_share(const World& world) { return world.service<ShareSheet>(); }

// layer_ is set from headless_, which works because headless_ is declared first and so is
// initialized first.
ShareSheet::ShareSheet(World& world, std::unique_ptr<ShareLayer> fallback)
    : world_(world), headless_(std::move(fallback)), layer_(headless_.get()) {}

ShareSheet::~ShareSheet() = default;

void ShareSheet::set_layer(ShareLayer* layer) { layer_ = layer ? layer : headless_.get(); }

bool ShareSheet::share(const ShareRequest& request) {
  Record r;
  r.frame = world_.time().frame_count;
  r.layer = layer_->name();
  r.request = request;
  if (request.text.empty() || request.text.size() > k_max_text) {
    r.error = request.text.empty() ? "nothing to share" : "text too long";
  } else {
    r.ok = layer_->share(request, r.error);
  }
  if (!r.ok) log::errorf("share: {} could not share: {}", r.layer, r.error);
  else show_notice(layer_->notice());
  records_.push_back(std::move(r));
  return records_.back().ok;
}

void ShareSheet::show_notice(const std::string& text) {
  // Restarts the full time even for a strip already up: a second share with 0.5 seconds left gives
  // the new text the whole 2 seconds.
  notice_left_ = k_notice_seconds;
  auto* existing = static_cast<SceneObject*>(object_table::get(notice_));
  if (existing && !existing->is_destroying()) {
    if (auto* t = existing->get_component_in_children<Text>()) t->text = text;
    return;
  }
  // A small strip near the top, over everything else.
  SceneObject& root = world_.create_object("ShareNotice");
  auto* canvas = root.add_component<Canvas>();
  canvas->sorting_order = 95;
  SceneObject& strip = world_.create_object("Strip", &root);
  auto* rect = strip.add_component<RectTransform>();
  // Anchors and pivot at the top centre hang the strip 24 units below the top edge. The label
  // below is anchored to opposite corners with no size of its own, so it fills the strip.
  rect->anchor_min = rect->anchor_max = {0.5f, 1.0f};
  rect->pivot = {0.5f, 1.0f};
  rect->size_delta = {520, 64};
  rect->anchored_position = {0, -24};
  auto* back = strip.add_component<Image>();
  back->color = {0.08f, 0.09f, 0.1f, 0.88f};
  back->raycast_target = false;
  SceneObject& label = world_.create_object("Text", &strip);
  auto* lrect = label.add_component<RectTransform>();
  lrect->anchor_min = {0, 0};
  lrect->anchor_max = {1, 1};
  lrect->size_delta = {0, 0};
  auto* t = label.add_component<Text>();
  t->text = text;
  t->font_size = 26;
  t->alignment = TextAnchor::middle_center;
  t->color = {1, 1, 1, 1};
  notice_ = root.handle();
}

void ShareSheet::after_update() {
  if (notice_left_ <= 0) return;
  notice_left_ -= world_.time().unscaled_delta_time;
  if (notice_left_ > 0) return;
  notice_left_ = 0;
  if (auto* o = static_cast<SceneObject*>(object_table::get(notice_))) world_.destroy(*o);
  notice_ = {};
}

// Forgets the notice without destroying it: the handle belongs to the previous scene, and a
// countdown left running would act on it.
void ShareSheet::on_scene_activated() {
  notice_ = {};
  notice_left_ = 0;
}

Json ShareSheet::dump() const {
  Json list = Json::array();
  for (auto& r : records_) {
    Json j = {{"frame", r.frame}, {"layer", r.layer}, {"title", r.request.title}, {"subject", r.request.subject},
              {"text", r.request.text}, {"ok", r.ok}};
    if (!r.ok) j["error"] = r.error;
    list.push_back(j);
  }
  return {{"layer", layer_->name()}, {"shared", list}};
}

}  // namespace sl
