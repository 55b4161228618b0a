#pragma once
// The analytics layer: named custom events with a small parameter map. Nothing is recorded until
// the player has agreed ("AnalyticsConsent" 1); "not yet asked" and "declined" record nothing.
// JsonLinesAnalytics (json_lines_analytics.h) is the local implementation.
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform/consent.h"

namespace sl {

class World;

namespace analytics_keys {
inline constexpr std::string_view k_consent = "AnalyticsConsent";
}

using AnalyticsValue = std::variant<int, float, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class Analytics {
 public:
  virtual ~Analytics() = default;
  // Records one event. False when nothing was recorded (no consent, a bad name, a write error).
  virtual bool custom_event(std::string_view name, const AnalyticsParams& params = {}) = 0;
  virtual void set_consent(bool granted) = 0;
  virtual Consent consent() const = 0;
};

Analytics* find_analytics(const World& world);

}  // namespace sl
