/*
 * Decides whether an address may be opened, hands accepted ones to the system and keeps a record
 * of each attempt. open_address() finds the world's opener and calls open(), which asks refusal()
 * for a reason; an empty reason means the address passes. With no system opener set, a passing
 * address is only recorded and counts as opened.
 */
#include "engine/platform/open_address.h"

#include <cctype>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sl {

namespace {
bool host_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

// Characters an address may carry: printable ASCII without spaces, quotes or angle brackets, so
// nothing can be read as more than one argument or as markup by whatever opens it.
bool address_char(char c) {
  // Bytes from 0x80 up fail whether char is signed or not: negative values miss the lower bound,
  // the others the upper.
  return c > 0x20 && c < 0x7f && c != '"' && c != '\'' && c != '<' && c != '>' && c != '\\' && c != '`';
}
}  // namespace

std::string AddressOpener::refusal(std::string_view a) {
  if (a.empty()) return "the address is empty";
  if (a.size() > k_max_address) return "the address is too long";
  for (char c : a)
    if (!address_char(c)) return "the address holds a character that is not allowed";
  for (std::string_view scheme : {"https://", "itms-apps://", "amzn://"}) {
    if (!a.starts_with(scheme)) continue;
    std::string_view rest = a.substr(scheme.size());
    // The host ends at the first slash, query or fragment mark, or at the end of the text when
    // there is none. A port or user part stays in it, so "a:80" fails on the colon.
    size_t end = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, end);
    if (host.empty()) return "the address has no host";
    for (char c : host)
      if (!host_char(c)) return "the address's host is not a plain host name";
    return "";
  }
  return "only https and the store addresses are opened";
}

bool AddressOpener::open(std::string_view address) {
  // The stored copy is cut to k_max_address, but refusal() judges the full text, so a long address
  // is refused and not shortened into a valid one.
  Record r{world_.time().frame_count, std::string(address.substr(0, k_max_address)), false, refusal(address)};
  if (r.refused.empty()) {
    r.opened = system_ ? system_(r.address) : true;
    if (!r.opened) r.refused = "the system could not open it";
  }
  if (!r.opened) log::warnf("open address: not opened ({}): '{}'", r.refused, r.address.substr(0, 200));
  records_.push_back(std::move(r));
  // Drops the oldest, so back() is still the record just added.
  if (records_.size() > 100) records_.erase(records_.begin());
  return records_.back().opened;
}

Json AddressOpener::dump() const {
  Json out = Json::array();
  for (auto& r : records_) {
    Json j = {{"frame", r.frame}, {"address", r.address}, {"opened", r.opened}};
    if (!r.refused.empty()) j["refused"] = r.refused;
    out.push_back(std::move(j));
  }
  return Json{{"opened", out}};
}

AddressOpener* find_address_opener(const World& world) { return world.service<AddressOpener>(); }

bool open_address(const World& world, std::string_view address) {
  AddressOpener* opener = find_address_opener(world);
  if (!opener) {
    log::warning("open address: this world has no address opener");
    return false;
  }
  return opener->open(address);
}

}  // namespace sl
