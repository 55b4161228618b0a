#pragma once
// The account code that starts every analytics event name: the catalogue's `account_name_is`
// once the catalogue exists; until then (and whenever it is missing) the game's own code.
#include <string>

#include "engine/core/behaviour.h"

inline std::string analytics_account(const sl::Behaviour&) { return "scopeline"; }
