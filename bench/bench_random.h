#pragma once
// A small deterministic generator for the benchmarks, so every run places and casts the same.
#include <cstdint>

namespace bench {

struct Lcg {
  uint32_t s = 12345;
  float next() {  // in [0, 1)
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

}  // namespace bench
