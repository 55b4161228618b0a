/*
 * Checks analytics events and appends each accepted one as a JSON line to a local file.
 * custom_event() tests consent first, then the names and values, and only then numbers the event,
 * keeps it in memory and writes it. Consent is read from the world's settings on each call, so a
 * change takes effect with the next event. The file is opened anew for each event, at a path
 * worked out at that moment.
 */
#include "engine/platform/json_lines_analytics.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/settings/settings_store.h"

namespace sl {

namespace {
// Names are short identifiers, so no free text (and nothing personal) rides in them.
bool is_plain_name(std::string_view s) {
  if (s.empty() || s.size() > JsonLinesAnalytics::k_max_name) return false;
  // The cast matters: std::isalnum is undefined for negative values, which a plain char may hold.
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}
}  // namespace

Analytics* find_analytics(const World& world) { return world.service<JsonLinesAnalytics>(); }

JsonLinesAnalytics::JsonLinesAnalytics(World& world) : world_(world) {}

void JsonLinesAnalytics::set_consent(bool granted) { write_consent(world_.settings(), analytics_keys::k_consent, granted); }

Consent JsonLinesAnalytics::consent() const { return read_consent(world_.settings(), analytics_keys::k_consent); }

std::filesystem::path JsonLinesAnalytics::file_path() const {
  if (!data_dir_.empty()) return data_dir_ / k_file_name;
  if (SettingsStore* s = world_.settings(); s && !s->path().empty())
    return std::filesystem::path(s->path()).parent_path() / k_file_name;
  return {};
}

bool JsonLinesAnalytics::custom_event(std::string_view name, const AnalyticsParams& params) {
  if (consent() != Consent::granted) {
    ++refused_;
    return false;
  }
  if (!is_plain_name(name) || params.size() > k_max_params) {
    log::errorf("analytics: event '{}' refused: names are letters, digits, '_', '-', '.' (at most {}), at most {} parameters",
                name.substr(0, k_max_name), k_max_name, k_max_params);
    return false;
  }
  // Built in full before anything is recorded: one bad parameter refuses the whole event, and seq_
  // is not yet raised, so the refusal leaves no gap in the numbers.
  Json p = Json::object();
  for (auto& [key, value] : params) {
    if (!is_plain_name(key)) {
      log::errorf("analytics: event '{}': parameter name '{}' refused", name, key.substr(0, k_max_name));
      return false;
    }
    bool ok = true;
    std::visit([&](auto&& v) {
      using V = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<V, std::string>) {
        if (v.size() > k_max_value) ok = false;
        else p[key] = v;
      } else if constexpr (std::is_same_v<V, float>) {
        // JSON has no form for NaN or infinity.
        if (!std::isfinite(v)) ok = false;
        else p[key] = v;
      } else {
        p[key] = v;
      }
    }, value);
    if (!ok) {
      log::errorf("analytics: event '{}': value of '{}' refused (too long or not finite)", name, key);
      return false;
    }
  }
  // Session time rather than a wall-clock stamp: enough to order events, says nothing of the player.
  Json line = {{"seq", ++seq_},
               {"event", std::string(name)},
               {"params", p},
               {"session_seconds", std::round(world_.time().unscaled_time * 1000.0) / 1000.0}};
  // Keeps the first k_max_kept events of the run; later ones still go to the file.
  if (events_.size() < k_max_kept) events_.push_back(line);
  const std::filesystem::path path = file_path();
  // Without a folder, memory is the only store, and that counts as success.
  if (path.empty()) return true;
  std::ofstream out(path, std::ios::app);
  if (out) out << line.dump() << '\n';
  if (!out) {
    // Logged once, but each later event tries the file again. A failed event has already used its
    // seq number.
    if (!write_failed_) log::errorf("analytics: cannot append to '{}'; events are kept in memory only", path.string());
    write_failed_ = true;
    return false;
  }
  return true;
}

Json JsonLinesAnalytics::dump() const {
  Json names = Json::array();
  for (auto& e : events_) names.push_back(e["event"]);
  return {{"consent", consent_name(consent())}, {"events", names}, {"refused", refused_}};
}

}  // namespace sl
