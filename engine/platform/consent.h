#pragma once
// A stored consent answer: 1 granted, 2 declined, absent until the player answers. Never assumed.
#include <string_view>

namespace sl {

class SettingsStore;

enum class Consent { not_asked, granted, declined };

// The answer under `key`; not_asked when the key is absent, holds another value or there is no store.
Consent read_consent(const SettingsStore* store, std::string_view key);
// Writes 1 or 2 under `key`; nothing without a store.
void write_consent(SettingsStore* store, std::string_view key, bool granted);
const char* consent_name(Consent c);

}  // namespace sl
