#pragma once
// Sharing in a window: the text goes to the system clipboard through SDL.
#include "engine/platform/share.h"

namespace sl {

class SdlShare final : public ShareLayer {
 public:
  bool share(const ShareRequest& request, std::string& error) override;
  std::string notice() const override { return "Copied to the clipboard"; }
  const char* name() const override { return "clipboard"; }
};

}  // namespace sl
