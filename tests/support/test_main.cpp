// The main of every test program: registers what the program links (the engine's types, and
// the game's in game test programs), then the tests' own types, then runs the tests.
#include <gtest/gtest.h>

#include "engine/register_engine_types.h"
#include "support/test_types.h"
#include "support/test_world.h"
#if SCOPELINE_TEST_GAME
#include "mission/register_game_types.h"
#endif

namespace sl::test {

std::vector<StaticTypeFn>& listed_test_types() {
  static std::vector<StaticTypeFn> types;
  return types;
}

}  // namespace sl::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  sl::register_engine_types();
#if SCOPELINE_TEST_GAME
  register_game_types();
#endif
  sl::register_type<sl::test::Recorder>();
  for (auto static_type : sl::test::listed_test_types()) sl::TypeRegistry::get().add(static_type());
  return RUN_ALL_TESTS();
}
