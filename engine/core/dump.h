#pragma once
// The state dump: one JSON object with every object, reflected field, static, setting, message
// and log line (docs/dump.md). Keys sorted, no wall-clock values or absolute paths.
#include "engine/core/type_info.h"

namespace sl {

class World;

Json make_dump(const World& world);
// Paths of live objects as the dump writes them.
class DumpContext final : public SaveContext {
 public:
  explicit DumpContext(const World& w) : world_(w) {}
  std::string path_of(const SceneObject& object) const override;

 private:
  const World& world_;
};

}  // namespace sl
