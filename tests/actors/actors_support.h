#pragma once
// Small helpers shared by the soldier and mission-counter tests.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace actors_test {

// The recorded messages of one name, in the order they were sent.
inline std::vector<sl::MessageRecord> sent(const sl::World& w, const std::string& name) {
  std::vector<sl::MessageRecord> out;
  for (const auto& m : w.messages())
    if (m.name == name) out.push_back(m);
  return out;
}

// Steps whole frames of 1/60 s until `seconds` of real time have passed.
template <class TW>
void run_for(TW& w, float seconds) {
  w.step(int(seconds * 60.0f + 0.5f));
}

}  // namespace actors_test
