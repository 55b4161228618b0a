#include "engine/backends/sdl/sdl_share.h"

#include <SDL.h>

namespace sl {

bool SdlShare::share(const ShareRequest& request, std::string& error) {
  // SDL needs its video subsystem (the window) for the clipboard.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    error = "no window, so no clipboard";
    return false;
  }
  if (SDL_SetClipboardText(request.text.c_str()) != 0) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace sl
