/*
 * Times each frame on a FrameClock from the end of the one before. A frame that finished in under
 * half the refresh interval sleeps the rest of that interval. The interval comes from the
 * display's reported rate when it lies within the allowed range, else from 60 Hz.
 */
#include "frame_pacing.h"

#include <SDL.h>

#include "core/log.h"

namespace game {

namespace {

// Below this share of the refresh interval a frame cannot have waited for the display.
constexpr double kUnwaitedShare = 0.5;

class SdlFrameClock : public FrameClock {
 public:
  double seconds() override {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  }
  void sleep(double seconds) override { SDL_Delay(static_cast<Uint32>(seconds * 1000.0)); }
};

}  // namespace

FrameClock& systemFrameClock() {
  static SdlFrameClock clock;
  return clock;
}

FramePacer::FramePacer(FrameClock& clock) : clock_(clock), frameStart_(clock.seconds()) {}

double FramePacer::interval(int reportedHz) {
  if (reportedHz >= kMinHz && reportedHz <= kMaxHz) return 1.0 / reportedHz;
  if (reportedHz != 0 && !toldRate_) {
    toldRate_ = true;
    core::log(core::LogLevel::Info, "the display reports %d Hz: frames are paced at %d Hz", reportedHz, kFallbackHz);
  }
  return 1.0 / kFallbackHz;
}

void FramePacer::frameDone(int reportedHz) {
  const double refreshInterval = interval(reportedHz);
  const double took = clock_.seconds() - frameStart_;
  // At 60 Hz the interval is about 16.7 ms, so a 5 ms frame sleeps about 11.7 ms, which SDL_Delay
  // cuts to 11 whole milliseconds, while a 10 ms frame does not sleep at all.
  if (took < refreshInterval * kUnwaitedShare) clock_.sleep(refreshInterval - took);
  frameStart_ = clock_.seconds();
}

}  // namespace game
