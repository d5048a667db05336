/*
 * Replays a recorded trace against the simulation and reports the first point where they part.
 * replayTrace builds a Replay, whose run reads the trace folder and picks a starting row. It seeds
 * the simulation from a new game or from that row's snapshot. For each following row it feeds the
 * recorded input to beginStep, compares the shown picture with the reference PNG and the state
 * with the row's dgroup snapshot, applies due pokes and calls endStep. Page operations are drained
 * into the renderer after each half-step, and bubbles are saved as pictures. Exit codes: 0 match,
 * 1 divergence, 2 unusable trace or start, 3 a step the simulation does not model.
 */
#include "app/trace/trace_replay.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/trace/trace_folder.h"
#include "app/trace/trace_state.h"
#include "assets/indexed_image.h"
#include "core/log.h"
#include "render/game_graphics.h"
#include "render/game_renderer.h"
#include "sim/simulation.h"
#include "world/world.h"

namespace app {

namespace {

namespace fs = std::filesystem;
using trace::Row;

// Rows in higher rooms end the replay loop and are never chosen as the automatic start.
constexpr std::int64_t kLastModelledRoom = 74;
// The pstate a row must have to be chosen as the automatic start.
constexpr std::uint8_t kStanding = 1;
// A shown page is checked only when its flags equal exactly these two bits; any other combination
// skips the check.
constexpr std::uint32_t kWholePicture = render::GameRenderer::kRoomReset | render::GameRenderer::kPanelDrawn;

// Everything of one replay; nothing outlives the call.
class Replay {
 public:
  // Pictures go to build/frames/<folder name>, relative to the working directory.
  Replay(const sim::Content& content, const sim::ScriptProgram& program, const fs::path& folder,
         const ReplayOptions& options)
      : content_(content),
        program_(program),
        folder_(folder),
        options_(options),
        name_(folder.filename().string()),
        outFolder_(fs::path("build") / "frames" / name_),
        sim_(content, program) {}

  int run();
  // Whether a picture could not be written; the replay then writes no more.
  bool picturesLost() const { return picturesLost_; }

 private:
  std::optional<std::size_t> startRow() const;
  int start(std::size_t startRow);
  // Sends the simulation's pending page operations to the renderer, or drops them when there is no
  // renderer, so they never pile up.
  void drain();
  // False after the error line of a picture that cannot be written.
  bool writePicture(const render::Framebuffer& fb, const std::string& file);
  // The exit code when the picture on show differs from the reference, else 0.
  int checkPicture(const Row& row);
  // The difference lines of row i; empty when the state matches.
  std::vector<std::string> differences(const Row& row, const trace::Dgroup& snapshot) const;
  // Returns 3 after the message for a poke the state cannot take, else 0.
  int applyPokes(std::int64_t step, std::int64_t frame);
  void printSummary(const char* ending) const;

  // content_ and program_ are references, so both must outlive the Replay; replayTrace keeps the
  // whole replay within its own call.
  const sim::Content& content_;
  const sim::ScriptProgram& program_;
  const fs::path folder_;
  const ReplayOptions options_;
  const std::string name_;
  const fs::path outFolder_;
  // Filled by run through readTraceFolder. The snapshots stay open for the whole replay.
  trace::TraceFolder trace_;
  sim::Simulation sim_;
  // Exists only when options_.graphics is set. It is created in start, so drain and checkPicture
  // do nothing without it.
  std::unique_ptr<render::GameRenderer> renderer_;
  std::int64_t startStep_ = 0;
  // Rows whose state matched the snapshot, counted before their pokes and endStep.
  std::int64_t matched_ = 0;
  std::int64_t equalFrames_ = 0;
  std::int64_t roomEntries_ = 0;
  // Numbers the bubble pictures: bubble_000.png, bubble_001.png, and so on.
  long bubbles_ = 0;
  bool picturesLost_ = false;
};

std::optional<std::size_t> Replay::startRow() const {
  const auto& rows = trace_.rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    // With no `from`, rows with no room count as room 255 and rows with no pstate as -1, so
    // neither is chosen. With a `from`, the step must equal it exactly.
    const bool fits = options_.from < 0
                          ? row.room.value_or(255) <= kLastModelledRoom && row.pstate.value_or(-1) == kStanding
                          : row.stepOr(-1) == options_.from;
    if (fits) return i;
  }
  return std::nullopt;
}

bool Replay::writePicture(const render::Framebuffer& fb, const std::string& file) {
  // Once a write has failed, later calls return false without trying again.
  if (picturesLost_) return false;
  std::error_code ignored;
  // A failure to create the folder is not reported here; it shows up as the failed save below.
  fs::create_directories(outFolder_, ignored);
  picturesLost_ =
      !assets::saveIndexedPng(outFolder_ / file, render::kScreenWidth, render::kScreenHeight, fb.pixels,
                              options_.graphics->palette.rgb8Bytes());
  return !picturesLost_;
}

void Replay::drain() {
  auto& ops = sim_.ops;
  if (!renderer_) {
    ops.clear();
    return;
  }
  // A bubble consumes the operations after it up to and including the next Flip, or all remaining
  // ones when there is none. `i` advances past them.
  for (std::size_t i = 0; i < ops.size(); ++i) {
    renderer_->applyOne(ops[i]);
    if (ops[i].kind != sim::PageOpKind::Bubble) continue;
    // The DOS game showed a bubble once its page was on screen: the picture
    // is taken after the operations up to the next flip.
    const sim::PageOp& bubble = ops[i];
    while (i + 1 < ops.size()) {
      renderer_->applyOne(ops[++i]);
      if (ops[i].kind == sim::PageOpKind::Flip) break;
    }
    render::Framebuffer fb;
    // The bubble's own snapshot state is used when it carries one; otherwise the current state is
    // used.
    renderer_->compose(bubble.snapshot ? *bubble.snapshot : sim_.state, fb);
    renderer_->drawBubble(fb, bubble);
    char file[32];
    std::snprintf(file, sizeof file, "bubble_%03ld.png", bubbles_++);
    writePicture(fb, file);
  }
  ops.clear();
}

int Replay::checkPicture(const Row& row) {
  // drawPage ^ 1 is the page on show. A partly drawn page, or a missing renderer, skips the
  // comparison entirely.
  if (!renderer_ || renderer_->pageFlags[renderer_->drawPage ^ 1] != kWholePicture) return 0;
  render::Framebuffer fb;
  renderer_->compose(sim_.state, fb);
  const std::int64_t step = row.stepOr(-1);
  const fs::path reference = folder_ / "frames" / trace::stepPictureName(step);
  std::error_code error;
  // A step without a reference picture is neither equal nor different, and equalFrames_ is not
  // counted.
  if (!fs::exists(reference, error)) return 0;
  const auto picture = assets::loadIndexedPng(reference);
  // A reference that cannot be loaded, or has the wrong size, counts as differing without a pixel
  // count.
  bool differs = !picture || picture->width != render::kScreenWidth || picture->height != render::kScreenHeight;
  if (!differs) {
    long count = 0;
    // The box starts inverted so that the first differing pixel sets it. Pixels differing at (3,5)
    // and (10,2) give (3,2)-(10,5).
    int x0 = render::kScreenWidth, y0 = render::kScreenHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < render::kScreenHeight; ++y) {
      for (int x = 0; x < render::kScreenWidth; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * render::kScreenWidth + x);
        if (fb.pixels[at] == picture->pixels[at]) continue;
        ++count;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
    if (count > 0) {
      const std::string file = trace::stepPictureName(step, "_port");
      if (writePicture(fb, file)) {
        std::printf("  frame: %ld pixels differ in (%d,%d)-(%d,%d); port frame saved to %s\n", count, x0, y0, x1,
                    y1, (outFolder_ / file).string().c_str());
      } else {
        std::printf("  frame: %ld pixels differ in (%d,%d)-(%d,%d)\n", count, x0, y0, x1, y1);
      }
      differs = true;
    }
  }
  if (differs) {
    std::printf("%s: FRAME DIFFERS at step %" PRId64 " (frame %" PRId64 ") after %" PRId64 " equal frames\n",
                name_.c_str(), step, row.frame.value_or(-1), equalFrames_);
    return 1;
  }
  // Counts only frames that were actually compared and found equal.
  ++equalFrames_;
  return 0;
}

std::vector<std::string> Replay::differences(const Row& row, const trace::Dgroup& snapshot) const {
  std::vector<std::string> lines;
  const bool traceRead = row.heldRead.has_value();
  // One line when the trace's record of an input read (held_read present) disagrees with
  // sim_.alive, then one line for each differing field from trace::compare.
  if (traceRead != sim_.alive) {
    lines.push_back(trace::differenceLine({"input read", {sim_.alive ? 1 : 0}, {traceRead ? 1 : 0}}));
  }
  for (const trace::Field& field : trace::compare(sim_.state, program_, snapshot)) {
    if (field.differs()) lines.push_back(trace::differenceLine(field));
  }
  return lines;
}

int Replay::applyPokes(std::int64_t step, std::int64_t frame) {
  for (trace::Poke& poke : trace_.pokes) {
    // Every poke not yet applied whose frame is at or before the current frame is applied once, in
    // run.json order. A row without a frame passes -1.
    if (poke.applied || poke.frame > frame) continue;
    poke.applied = true;
    const std::string failure = trace::pokeBytes(sim_.state, poke.address, poke.bytes);
    if (failure.empty()) continue;
    std::printf("%s: stopped at step %" PRId64 ": not modelled: %s\n", name_.c_str(), step, failure.c_str());
    std::printf("%s: port matches the original for %" PRId64 " steps, then stops\n", name_.c_str(), matched_);
    return 3;
  }
  return 0;
}

void Replay::printSummary(const char* ending) const {
  std::printf("%s: port matches the original for %" PRId64 " steps (from step %" PRId64 "; %" PRId64
              " room entries)%s",
              name_.c_str(), matched_, startStep_, roomEntries_, ending);
}

int Replay::start(std::size_t row) {
  // A start row without a step reports its start as step 0.
  startStep_ = trace_.rows[row].stepOr(0);
  if (options_.newGame) {
    sim_.newGame();
    sim_.state.armed = sim::kArmedAtNewGame;
  } else {
    std::string why;
    const auto snapshot = trace_.snapshots.at(row, &why);
    // Three outcomes: the loader's failure text for a present snapshot, "no snapshot" when the
    // record is missing, or the system's read error.
    const std::string failure = snapshot       ? trace::loadSnapshot(*snapshot, *content_.world, program_, sim_.state)
                                : why.empty() ? std::string("no snapshot")
                                              : "dgroup.bin cannot be read: " + why;
    if (!failure.empty()) {
      std::printf("%s: cannot start from step %zu: %s\n", name_.c_str(), row, failure.c_str());
      return 2;
    }
    // A snapshot is taken between the two halves of a step: finish that step.
    sim_.endStep();
  }
  // The renderer is created before the drain below, so the operations produced by newGame or
  // endStep reach it.
  if (options_.graphics) renderer_ = std::make_unique<render::GameRenderer>(*options_.graphics, *content_.world);
  drain();
  return 0;
}

int Replay::run() {
  if (!trace::readTraceFolder(folder_, trace_)) return 2;
  const auto first = startRow();
  if (!first) {
    core::log(core::LogLevel::Error, "%s: no starting step in the trace", folder_.string().c_str());
    return 2;
  }
  if (const int code = start(*first)) return code;

  bool outcomeMatched = false;
  sim::GameState& s = sim_.state;
  // A new game replays every row from the first. A snapshot start begins after the start row,
  // whose step start already finished.
  for (std::size_t i = options_.newGame ? 0 : *first + 1; i < trace_.rows.size(); ++i) {
    const Row& row = trace_.rows[i];
    const std::int64_t step = row.stepOr(-1);
    const std::int64_t frame = row.frame.value_or(-1);
    // The first row in an unmodelled room ends the loop normally. If run.json lists outcomes none
    // of which matched, this becomes a divergence at the end.
    if (row.room.value_or(0) > kLastModelledRoom) break;
    // A row without held_read feeds input 0.
    const std::uint8_t input = row.heldRead.value_or(0);
    const std::uint8_t roomBefore = s.room;
    const std::uint8_t pendingBefore = s.enterPending;

    if (!sim_.beginStep(input)) {
      std::printf("%s: stopped at step %" PRId64 ": not modelled: %s\n", name_.c_str(), step, sim_.error.c_str());
      printSummary(", then stops\n");
      return 3;
    }
    // An entry is a room change during this half-step with no entry pending before it. Together
    // with pendingBefore == 1, it feeds roomEntries_.
    const bool entered = s.room != roomBefore && pendingBefore == 0;
    drain();
    // The picture is checked after the drain, so it reflects the first half-step's operations.
    if (const int code = checkPicture(row)) return code;

    std::string why;
    // Snapshots are read by row index, so record i of dgroup.bin must belong to line i of the
    // rows.
    const auto snapshot = trace_.snapshots.at(i, &why);
    if (!snapshot) {
      if (why.empty())
        core::log(core::LogLevel::Error, "%s: no snapshot for row %zu", name_.c_str(), i);
      else
        core::log(core::LogLevel::Error, "%s: dgroup.bin cannot be read at row %zu: %s", name_.c_str(), i, why.c_str());
      return 2;
    }
    const std::string outside = trace::recordsOutside(*snapshot, s);
    if (!outside.empty()) {
      core::log(core::LogLevel::Error, "%s: snapshot of row %zu: %s", name_.c_str(), i, outside.c_str());
      return 2;
    }
    const std::vector<std::string> lines = differences(row, *snapshot);
    if (options_.verbose) {
      std::printf("step %" PRId64 ": room %d x %d y %d vy %d state %d frame %d energy %d\n", step, s.room, s.x, s.y,
                  s.vy, s.state, s.frame, s.energy);
    }
    if (pendingBefore == 1 || entered) ++roomEntries_;
    if (!lines.empty()) {
      std::printf("%s: DIVERGED at step %" PRId64 " (frame %" PRId64 "), held %d:\n", name_.c_str(), step, frame,
                  input);
      for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
      return 1;
    }
    ++matched_;

    // Pokes are applied after this row's comparison and before endStep, using this row's frame.
    if (const int code = applyPokes(step, frame)) return code;
    const bool ended = sim_.endStep();
    drain();
    if (!ended) {
      std::printf("%s: stopped after step %" PRId64 ": not modelled: %s\n", name_.c_str(), step, sim_.error.c_str());
      printSummary(", then stops\n");
      return 3;
    }
    if (s.endCode == 0) continue;
    // endCode 1 is "game_over" and 2 is "ending". Any other nonzero code gives an empty text,
    // which matches only an outcome whose text is empty.
    const std::string outcome = s.endCode == 1 ? "game_over" : s.endCode == 2 ? "ending" : "";
    // An outcome matches only on both step and text: {after_step 120, "ending"} needs endCode 2
    // after step 120.
    for (const trace::Outcome& o : trace_.outcomes) outcomeMatched = outcomeMatched || o == trace::Outcome{step, outcome};
    if (!outcomeMatched) {
      std::printf("%s: DIVERGED after step %" PRId64 ": port %s, original continues or differs\n", name_.c_str(), step,
                  outcome.c_str());
      return 1;
    }
    std::printf("%s: outcome after step %" PRId64 " matches: %s\n", name_.c_str(), step, outcome.c_str());
    // The replay ends at the first matched outcome, and no later rows are replayed.
    break;
  }

  // With no outcomes recorded, reaching here is a success whether the loop ran out or broke on an
  // unmodelled room.
  if (trace_.outcomes.empty() || outcomeMatched) {
    printSummary("");
    if (renderer_) std::printf(", %" PRId64 " frames pixel for pixel", equalFrames_);
    std::printf("\n");
    return 0;
  }
  std::printf("%s: DIVERGED: the original ended the game but the port did not\n", name_.c_str());
  return 1;
}

}  // namespace

int replayTrace(const sim::Content& content, const sim::ScriptProgram& program, const std::filesystem::path& folder,
                const ReplayOptions& options) {
  const auto replay = std::make_unique<Replay>(content, program, folder, options);
  int code = replay->run();
  std::fflush(stdout);
  // A match whose pictures are missing is not a whole success.
  if (code == 0 && replay->picturesLost()) code = 1;
  return code;
}

}  // namespace app
