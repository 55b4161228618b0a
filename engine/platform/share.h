#pragma once
// Sharing the game: the platform's share sheet. No share sheet exists here, so a ShareLayer takes
// the text (the system clipboard in a window, a record in headless runs) and ShareSheet shows a
// short notice saying where it went.
#include <string>
#include <vector>

#include "engine/core/service.h"

namespace sl {

struct ShareRequest {
  std::string title;
  std::string subject;
  std::string text;  // what the player passes on: the message and the link
};

class ShareLayer {
 public:
  virtual ~ShareLayer() = default;
  // Hands the text on; false with `error` set when it could not.
  virtual bool share(const ShareRequest& request, std::string& error) = 0;
  // The notice shown after a success ("Copied to the clipboard").
  virtual std::string notice() const = 0;
  virtual const char* name() const = 0;
};

class ShareSheet final : public Service {
 public:
  static constexpr float k_notice_seconds = 2.0f;  // real time, so it also fades while time is frozen
  static constexpr size_t k_max_text = 4096;       // bytes; longer texts are refused

  struct Record {
    int64_t frame = 0;
    std::string layer;
    ShareRequest request;
    bool ok = false;
    std::string error;
  };

  // `fallback` is the layer used when none is set (the headless record); never null.
  ShareSheet(World& world, std::unique_ptr<ShareLayer> fallback);
  ~ShareSheet() override;

  // The layer used from now on; null restores the headless record. Must outlive its use.
  void set_layer(ShareLayer* layer);
  ShareLayer& layer() const { return *layer_; }
  // Shares through the layer and shows the notice; false (logged) when the layer failed.
  bool share(const ShareRequest& request);
  const std::vector<Record>& records() const { return records_; }
  // Seconds the notice stays up; 0 when none shows.
  float notice_left() const { return notice_left_; }

  void after_update() override;
  void on_scene_activated() override;
  Json dump() const override;
  const char* name() const override { return "share"; }

 private:
  void show_notice(const std::string& text);

  World& world_;
  std::unique_ptr<ShareLayer> headless_;
  ShareLayer* layer_ = nullptr;
  std::vector<Record> records_;
  Handle notice_;  // the notice object of the running scene
  float notice_left_ = 0;
};

ShareSheet* find_share(const World& world);

}  // namespace sl
