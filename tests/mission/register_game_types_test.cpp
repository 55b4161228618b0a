// register_game_types() lists every type the game folders declare: a behaviour added without its
// line there fails here by name (its scene files would otherwise fail to load).
#include "engine/core/reflect_codecs.h"
#include "mission/register_game_types.h"

#include <gtest/gtest.h>

#include "support/source_scan.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

TEST(GameRegistration, EveryDeclaredTypeIsFoundByName) {
  auto declared = declared_types({"mission", "weapons", "actors", "frontend", "promo", "demo"});
  ASSERT_GT(declared.size(), 20u) << "the scan found the game's SL_REGISTER lines";
  for (auto& [name, file] : declared) {
    const TypeInfo* t = TypeRegistry::get().find(name);
    EXPECT_NE(t, nullptr) << name << " (" << file << ") is not listed in register_game_types()";
    if (t) {
      EXPECT_TRUE(t->create) << name << " cannot be made from a scene file";
    }
  }
  EXPECT_EQ(TypeRegistry::get().missing_bases(), std::vector<std::string>{});
}

}  // namespace
}  // namespace sl::test
