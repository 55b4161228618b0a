#pragma once
// Opening an address in the platform's browser or store. Only allow-listed forms pass: https
// with a host, and the store schemes the game builds ("itms-apps://", "amzn://"); anything else
// (empty, http, file, javascript, intent, a command) is refused and logged, never handed on.
// Headless runs only record; a window hands the address to the system through its opener.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/service.h"

namespace sl {

class AddressOpener final : public Service {
 public:
  static constexpr size_t k_max_address = 2048;  // bytes; longer addresses are refused

  struct Record {
    int64_t frame = 0;
    std::string address;
    bool opened = false;   // passed the allow-list (and the system opener, when one is set)
    std::string refused;   // why not, when refused
  };

  explicit AddressOpener(World& world) : world_(world) {}

  // The reason `address` may not be opened, or "" when it may.
  static std::string refusal(std::string_view address);
  // Opens an allow-listed address; false (logged) otherwise or when the system opener fails.
  bool open(std::string_view address);
  // The system's opener (a window's); empty restores recording only. Must outlive its use.
  void set_system_opener(std::function<bool(const std::string&)> opener) { system_ = std::move(opener); }
  const std::vector<Record>& records() const { return records_; }

  Json dump() const override;
  const char* name() const override { return "open_address"; }

 private:
  World& world_;
  std::function<bool(const std::string&)> system_;
  std::vector<Record> records_;
};

AddressOpener* find_address_opener(const World& world);
// Opens through the World's opener; false when it has none or refused.
bool open_address(const World& world, std::string_view address);

}  // namespace sl
