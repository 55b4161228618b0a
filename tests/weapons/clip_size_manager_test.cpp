// The rifle's magazine display on the range: one picture per round ready, a flourish as one goes.
#include "rifle_range.h"

#include "weapons/clip_size_manager.h"

using rifle::Range;

namespace {
// Reads the active flags of B0 to B4 from left to right, so "01100" means that only B1 and B2 are
// showing.
std::string shown(Range& r) {
  std::string out;
  for (int i = 0; i < 5; ++i) out += r.w->find_path("Canvas/Magazine/B" + std::to_string(i))->active_self() ? '1' : '0';
  return out;
}
}  // namespace

TEST(clip_size_manager, ShowsTheRoundsReadyAndNeverTouchesTheFirstEntry) {
  Range r(4, 5);
  auto* magazine = r.get<clip_size_manager>("Canvas/Magazine");
  EXPECT_EQ(magazine->last_time_bullets, 5);
  EXPECT_EQ(shown(r), "01111") << "entry 0 keeps its own state";
  EXPECT_FALSE(r.w->find_path("Canvas/Magazine/Fired")->active_self());

  struct Step {
    int rounds;
    const char* shown;
  };
  // The steps share one display, so each starts from the pictures the step before left behind. The
  // 9 asks for more rounds than there are entries and must look the same as 5.
  for (const Step& s : {Step{2, "01100"}, Step{0, "00000"}, Step{5, "01111"}, Step{9, "01111"}}) {
    SCOPED_TRACE(s.rounds);
    // Fired is switched off before each call; otherwise the flourish from the 0 step would still
    // be on when 5 expects none.
    r.w->find_path("Canvas/Magazine/Fired")->set_active(false);
    magazine->set_bullet_active(s.rounds);
    EXPECT_EQ(shown(r), s.shown);
    EXPECT_EQ(r.w->find_path("Canvas/Magazine/Fired")->active_self(), s.rounds < 5) << "the flourish, below a full magazine";
  }
  EXPECT_EQ(magazine->last_time_bullets, 5) << "the size taken at the start stays";
}

TEST(clip_size_manager, FollowsTheRiflesShotsAndBolt) {
  Range r(4, 3);
  r.gun()->SemiAuto = false;
  r.shot(rifle::k_sky);
  EXPECT_EQ(shown(r), "01100");
  r.shot(rifle::k_sky);
  r.shot(rifle::k_sky);
  EXPECT_EQ(shown(r), "00000");
  r.wait(2.5f);
  EXPECT_EQ(shown(r), "01110") << "the bolt refills it";
}
