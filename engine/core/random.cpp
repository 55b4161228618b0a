/*
 * Expands a 64-bit seed into four state words and derives each pick from next_u64(). Every draw
 * advances that state, so an added or reordered call changes the results after it.
 */
#include "engine/core/random.h"

namespace sl {
namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::set_seed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  // The generator would return only zeros from an all-zero state; mixing fills the words even for
  // seed 0.
  for (auto& s : s_) s = splitmix(x);
}

uint64_t Random::next_u64() {
  uint64_t result = rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened first, because hi - lo can exceed an int.
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
  // Rejection keeps the pick unbiased.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  // For a span of 10 the limit ends in 610, so the six highest values are drawn again.
  do r = next_u64();
  while (r >= limit);
  return int(int64_t(lo) + int64_t(r % span));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 so both 0 and 1 can come out.
  return float(next_u64() >> 40) / float((1u << 24) - 1);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

int Random::index(size_t size) { return size == 0 ? -1 : range(0, int(size)); }

}  // namespace sl
