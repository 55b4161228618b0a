/*
 * Hands the address to SDL and turns a refusal into a logged warning and false.
 */
#include "engine/backends/sdl/sdl_open_address.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace sl {

bool sdl_open_address(const std::string& address) {
  if (SDL_OpenURL(address.c_str()) == 0) return true;
  log::warnf("open address: the system could not open it: {}", SDL_GetError());
  return false;
}

}  // namespace sl
