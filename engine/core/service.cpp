/*
 * Keeps the one ordered table of service factories in a function-local static, so it is built on
 * first use, whatever the initialization order.
 */
#include "engine/core/service.h"

#include <nlohmann/json.hpp>

namespace sl {

Json Service::dump() const { return nullptr; }

namespace {
std::vector<ServiceEntry>& services_in_order() {
  static std::vector<ServiceEntry> table;
  return table;
}
}  // namespace

void set_service_table(std::vector<ServiceEntry> table) { services_in_order() = std::move(table); }
const std::vector<ServiceEntry>& service_table() { return services_in_order(); }

}  // namespace sl
