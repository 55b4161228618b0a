/*
 * Converts consent answers to and from stored integers, with every unclear case read as not_asked
 * so that silence never counts as agreement.
 */
#include "engine/platform/consent.h"

#include "engine/settings/settings_store.h"

namespace sl {

Consent read_consent(const SettingsStore* store, std::string_view key) {
  if (!store || !store->has_key(key)) return Consent::not_asked;
  switch (store->get_int(key, 0)) {
    case 1: return Consent::granted;
    case 2: return Consent::declined;
    default: return Consent::not_asked;
  }
}

void write_consent(SettingsStore* store, std::string_view key, bool granted) {
  // Declined is 2 rather than 0, because 0 would read back as not_asked.
  if (store) store->set_int(key, granted ? 1 : 2);
}

const char* consent_name(Consent c) {
  switch (c) {
    case Consent::granted: return "granted";
    case Consent::declined: return "declined";
    default: return "not_asked";
  }
}

}  // namespace sl
