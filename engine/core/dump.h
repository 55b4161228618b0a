#pragma once
// The state dump: one JSON object with every object, reflected field, static, setting, message
// and log line (docs/dump.md). Keys sorted, no wall-clock values or absolute paths.
#include "engine/core/type_info.h"

namespace sl {

class World;

Json make_dump(const World& world);
// A top-level section written by a module above core (the settings module writes "settings");
// register_engine_types() lists them. A section that returns null is left out.
using DumpSection = Json (*)(const World& world);
void add_dump_section(std::string key, DumpSection section);
// Paths of live objects as the dump writes them.
class DumpContext final : public SaveContext {
 public:
  explicit DumpContext(const World& w) : world_(w) {}
  std::string path_of(const SceneObject& object) const override;

 private:
  const World& world_;
};

}  // namespace sl
