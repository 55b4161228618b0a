#pragma once
// The headless share layer: keeps what was shared, so tests and the dump can read it.
#include <string>
#include <vector>

#include "engine/platform/share.h"

namespace sl {

class HeadlessShare final : public ShareLayer {
 public:
  bool share(const ShareRequest& request, std::string& error) override;
  std::string notice() const override { return "Link ready to share"; }
  const char* name() const override { return "headless"; }
  // Texts shared so far, oldest first.
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};

}  // namespace sl
