#pragma once
// The hand-out shared by the wander points and the firing positions: one lock per point, each
// point held by one soldier at a time. A lock is 1 while the point is taken, 0 while free.
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace point_locks {

// Draws a free point, frees the caller's `held` one (-1: none) and takes the drawn one. The held
// point stays taken during the draw, so the caller never gets its own point back. With no other
// point free the request cannot be answered: logged, -1, and the caller keeps what it holds
// (drawing on would never end).
inline int take(std::vector<int>& locks, int held, sl::Random& random, const char* what) {
  const int n = int(locks.size());
  int free = 0;
  for (int i = 0; i < n; ++i)
    if (!locks[size_t(i)]) ++free;
  if (free == 0) {
    sl::log::warnf("{}: every point is taken; the request is refused", what);
    return -1;
  }
  int drawn = random.range(0, n);
  while (locks[size_t(drawn)]) drawn = random.range(0, n);
  if (held >= 0 && held < n) locks[size_t(held)] = 0;
  locks[size_t(drawn)] = 1;
  return drawn;
}

inline void release(std::vector<int>& locks, int index) {
  if (index >= 0 && index < int(locks.size())) locks[size_t(index)] = 0;
}

}  // namespace point_locks
