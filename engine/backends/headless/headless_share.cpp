/*
 * Appends each request's text to a list and always reports success.
 */
#include "engine/backends/headless/headless_share.h"

namespace sl {

bool HeadlessShare::share(const ShareRequest& request, std::string& /*error*/) {
  texts_.push_back(request.text);
  return true;
}

}  // namespace sl
