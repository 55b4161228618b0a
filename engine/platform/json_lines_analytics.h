#pragma once
// JsonLinesAnalytics: the local analytics layer. Each event is one JSON line appended to
// "analytics.jsonl" in the data folder: {"seq", "event", "params", "session_seconds"}. Nothing
// about the player or the device is written, and nothing at all before consent.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/service.h"
#include "engine/platform/analytics.h"

namespace sl {

class JsonLinesAnalytics final : public Service, public Analytics {
 public:
  static constexpr const char* k_file_name = "analytics.jsonl";
  static constexpr size_t k_max_name = 64;      // bytes of an event or parameter name
  static constexpr size_t k_max_params = 16;
  static constexpr size_t k_max_value = 256;    // bytes of a string value
  static constexpr size_t k_max_kept = 1000;    // events kept in memory for tests and the dump

  explicit JsonLinesAnalytics(World& world);

  bool custom_event(std::string_view name, const AnalyticsParams& params = {}) override;
  void set_consent(bool granted) override;
  Consent consent() const override;

  // The folder the file goes to. Until set, the settings store's folder; with neither, events are
  // only kept in memory.
  void set_data_dir(std::filesystem::path dir) { data_dir_ = std::move(dir); }
  std::filesystem::path file_path() const;
  // The events recorded this run, as written (at most k_max_kept).
  const std::vector<Json>& events() const { return events_; }

  Json dump() const override;
  const char* name() const override { return "analytics"; }

 private:
  World& world_;
  std::filesystem::path data_dir_;
  std::vector<Json> events_;
  int64_t seq_ = 0;
  int refused_ = 0;  // events dropped for want of consent
  bool write_failed_ = false;
};

}  // namespace sl
