#pragma once
// The runtime's one seeded generator (xoshiro256**). Same seed, same sequence on every platform.
#include <cstddef>
#include <cstdint>

namespace sl {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { set_seed(seed); }
  void set_seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint64_t next_u64();
  // An integer in [lo, hi): the upper bound is excluded; returns lo when hi <= lo.
  int range(int lo, int hi);
  // A real in [lo, hi]: both ends included.
  float range(float lo, float hi);
  float value();  // [0, 1]
  // Index into a list of `size` entries, or -1 for an empty list (callers skip the pick).
  int index(size_t size);

 private:
  uint64_t seed_ = 1;
  uint64_t s_[4]{};
};

}  // namespace sl
