// Frame pacing on a clock of the test's own, for swaps that waited for the
// display and swaps that returned at once.

#include "program/frame_pacing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TestClock : game::FrameClock {
  double seconds() override { return now; }
  void sleep(double seconds) override { now += seconds; }
  double now = 100.0;
};

TEST(FramePacer, AFrameThatDidNotWaitForTheDisplaySleepsTheRestOfItsInterval) {
  const struct {
    int hz;
    double frame, paced;  // the display, the frame's work and swap, a paced frame (seconds)
  } cases[] = {{60, 0.001, 1.0 / 60}, {144, 0.0005, 1.0 / 144}, {60, 1.0 / 60, 1.0 / 60}, {60, 0.7 / 60, 0.7 / 60}};
  for (const auto& c : cases) {
    TestClock clock;
    game::FramePacer pacer(clock);
    for (int frame = 0; frame < 10; ++frame) {
      clock.now += c.frame;
      pacer.frameDone(c.hz);
    }
    EXPECT_NEAR(clock.now - 100.0, 10 * c.paced, 1e-9) << c.hz << " Hz, " << c.frame;
  }
}

// A rate no real display has, reported or not, paces at 60 Hz; one that is
// reported but not used is said once.
TEST(FramePacer, TakesTheDisplaysRateOnlyWithinWhatDisplaysHave) {
  const struct {
    int hz;
    double paced;
  } cases[] = {{24, 1.0 / 24}, {500, 1.0 / 500}, {0, 1.0 / 60}, {1, 1.0 / 60}, {23, 1.0 / 60}, {501, 1.0 / 60},
               {1000, 1.0 / 60}, {2147483647, 1.0 / 60}, {-1, 1.0 / 60}};
  for (const auto& c : cases) {
    TestClock clock;
    game::FramePacer pacer(clock);
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 10; ++frame) {
      clock.now += 0.0001;
      pacer.frameDone(c.hz);
    }
    const bool used = c.hz == 0 || c.paced != 1.0 / 60;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              used ? "" : "[info] the display reports " + std::to_string(c.hz) + " Hz: frames are paced at 60 Hz\n");
    EXPECT_NEAR(clock.now - 100.0, 10 * c.paced, 1e-9) << c.hz << " Hz";
  }
}

}  // namespace
