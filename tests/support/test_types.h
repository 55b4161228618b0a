#pragma once
// A test program's own component types that fixture files name (the engine's and the game's
// are listed by their registration functions). A test file lists its type once at namespace
// scope; the program's main registers them after the engine's types, before any test runs:
//   [[maybe_unused]] const bool probe_listed = test::list_test_type<Probe>();
#include <vector>

#include "engine/core/reflect.h"

namespace sl::test {

using StaticTypeFn = const TypeInfo& (*)();
// The listed types; the test main registers each.
std::vector<StaticTypeFn>& listed_test_types();

template <class T>
bool list_test_type() {
  listed_test_types().push_back(&T::static_type);
  return true;
}

}  // namespace sl::test
