#pragma once
// The window's way to open an address: the system browser or store, through SDL. Only the
// AddressOpener (engine/platform/open_address.h) calls it, after its allow-list.
#include <string>

namespace sl {

bool sdl_open_address(const std::string& address);

}  // namespace sl
