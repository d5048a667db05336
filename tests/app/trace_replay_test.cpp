// The trace replay against traces of this simulation's own games: whole
// stretches of the won game replay without a difference, and every way a
// trace can end, start, stop or fail gives its line and exit code.

#include <cstring>
#include <regex>

#include "assets/indexed_image.h"
#include "render/game_graphics.h"

#include "app/trace/trace_state.h"
#include "trace_fixture.h"

namespace tracetest {
namespace {

// Members that a data segment does not carry, or carries in another order.
sim::GameState comparable(sim::GameState s) {
  // A state whose page is odd has its two cached pages swapped into the order they take on an even
  // page, and the page is then set to 0, so two states that differ only in that order compare
  // equal.
  if (s.page & 1) std::swap(s.pageCache[0], s.pageCache[1]);
  s.page = 0;
  s.result = 0;
  // Flags 0 to 21 are kept and compared. Every flag from index 22 on is zeroed, the same range
  // that restorable checks.
  std::fill(s.flags.begin() + 22, s.flags.end(), 0);
  return s;
}

// True when comparable would have nothing to clear, so a snapshot of this state loads back with
// the same flags. The game-over test walks its start back to such a step.
bool restorable(const sim::GameState& s) {
  return std::all_of(s.flags.begin() + 22, s.flags.end(), [](std::uint8_t f) { return f == 0; });
}

// Builds a regex for the replay's summary line; the parentheses are escaped and any number of room
// entries matches. fromStep goes into the pattern unescaped, so callers pass digits or "\\d+". For
// example, matched(59, "0") matches "t: port matches the original for 59 steps (from step 0; 7
// room entries)".
std::string matched(std::int64_t steps, const std::string& fromStep, const std::string& name = "t") {
  return name + ": port matches the original for " + std::to_string(steps) + " steps \\(from step " + fromStep +
         "; \\d+ room entries\\)";
}

// One trace written during the single play of the won game. It covers steps from max(start, 0) up
// to but not including end.
struct Slice {
  std::int64_t start = -1;  // -1: a new game from step 0
  // Exclusive: the visit loop skips a step once its index reaches end.
  std::int64_t end = 0;
  // Destroyed after run.json is written and before the replay reads the folder.
  std::unique_ptr<TraceWriter> writer;
  // Empty, or one quoted poke from flagPoke that is spliced as-is into the pokes array of
  // run.json.
  std::string pokes;
};

// Whether the game shows a mechanic at work at this step (the state `prev` is
// the step before, in the same room).
using Landmark = std::function<bool(const sim::GameState& s, const sim::GameState& prev)>;

// Built once on first use. visit asks each entry only after step 0 and only when the room has not
// changed, so positions are never compared across rooms.
const std::map<std::string, Landmark>& landmarks() {
  static const std::map<std::string, Landmark> table = {
      {"lift", [](const sim::GameState& s, const sim::GameState& prev) {
         // A negative currentLift is rejected before it is used as an index. A lift counts only
         // when it is in the player's room and its y changed since the step before.
         const auto k = static_cast<std::size_t>(s.currentLift);
         return s.currentLift >= 0 && k < s.lifts.size() && s.lifts[k].room == s.room && s.lifts[k].y != prev.lifts[k].y;
       }},
      {"actors", [](const sim::GameState& s, const sim::GameState& prev) {
         // A negative firstActor cast to size_t becomes a huge index, so the size check alone
         // rejects it.
         const auto a = static_cast<std::size_t>(s.firstActor);
         return a < s.actors.size() && s.actors[a].room == s.room && s.actors[a].x != prev.actors[a].x;
       }},
      {"balls", [](const sim::GameState& s, const sim::GameState&) {
         // Looks only at the current step: any entry of pool2 with a nonzero state counts.
         return std::any_of(s.pool2.begin(), s.pool2.end(), [](const auto& b) { return b.state != 0; });
       }},
      {"follower", [](const sim::GameState& s, const sim::GameState& prev) {
         // The follower counts as soon as either coordinate changed.
         return s.followerX8 != prev.followerX8 || s.followerY != prev.followerY;
       }},
      {"objects", [](const sim::GameState& s, const sim::GameState& prev) { return s.carried != prev.carried; }},
  };
  return table;
}

// The flags that a data segment holds but that neither a comparison nor a
// load looks at, brought back by a poke once the replay reaches `step`, the
// way a recording tool writes bytes into the game's memory.
std::string flagPoke(std::int64_t step, const sim::GameState& s) {
  // The bytes land on flags[22] onward: the poke test shows 63A3 writing flags[0] and 6407 writing
  // flags[100], and 0x63B9 - 0x63A3 = 0x16 = 22.
  std::string poke = "\"" + std::to_string(step) + ":63B9=";
  // Room for two hex digits plus the terminating NUL that snprintf writes.
  char hex[3];
  for (std::size_t f = 22; f < s.flags.size(); ++f) {
    // Each flag becomes exactly two uppercase digits, so flags[22] = 1 and flags[23] = 0 at step
    // 400 give "400:63B9=0100".
    std::snprintf(hex, sizeof hex, "%02X", s.flags[f]);
    poke += hex;
  }
  // The closing quote makes the poke a JSON string literal, ready to go into the pokes array.
  return poke + "\"";
}

// One play of the won game writes every slice: the first 2,000 steps for a
// replay from a new game, then a slice from a snapshot of the first moment each
// mechanic is at work, and the last steps up to the win.
TEST_F(TraceTest, TheWonGameReplaysInSlicesFromANewGameAndFromSnapshots) {
  constexpr std::int64_t kNewGameSteps = 2000;
  constexpr std::int64_t kSliceSteps = 160;
  // The ending slice opens 140 steps before the last input and would run 20 steps past it. Its
  // compared count is therefore capped by played.steps further down.
  const auto ending = static_cast<std::int64_t>(winInputs().size()) - kSliceSteps + 20;
  std::map<std::string, Slice> slices;
  // Start -1 makes this slice write from step 0 and never check a snapshot load, because no step
  // index equals -1.
  slices["new_game"] = Slice{-1, kNewGameSteps, std::make_unique<TraceWriter>(dir() / "new_game"), ""};
  // Read only when step.index > 0, by which time it holds the previous step's state.
  sim::GameState prev;
  const auto visit = [&](const Step& step) {
    const sim::GameState& s = step.sim->state;
    const auto open = [&](const std::string& name) {
      slices[name] = Slice{step.index, step.index + kSliceSteps, std::make_unique<TraceWriter>(dir() / name),
                           flagPoke(step.index, s)};
    };
    // At step 0, prev is still a default state, so no landmark may be judged yet.
    if (step.index > 0 && s.room == prev.room) {
      for (const auto& [name, seen] : landmarks()) {
        // Only the first step at which a mechanic shows opens its slice; later sightings are
        // ignored because the name is already in the map.
        if (!slices.count(name) && seen(s, prev)) open(name);
      }
    }
    // Opened by step index alone, whatever the game shows at that step.
    if (step.index == ending) open("ending");
    // Updated before the writing loop, which does not read prev.
    prev = s;
    for (auto& [name, slice] : slices) {
      // Each slice writes only the steps inside its own range, so one step can be written to
      // several slices.
      if (step.index < std::max<std::int64_t>(slice.start, 0) || step.index >= slice.end) continue;
      const auto snapshot = encodeSnapshot(s, program());
      // Only snapshot slices reach here at their first step; new_game never does, because its
      // start is -1.
      if (step.index == slice.start) {
        // The snapshot a slice starts from loads back into the very same game.
        sim::GameState loaded;
        EXPECT_EQ(app::trace::loadSnapshot(snapshot, *content().world, program(), loaded), "") << name;
        // Both sides go through comparable, because the loaded state lacks flags from index 22 on
        // and may hold its pages in the other order.
        EXPECT_TRUE(comparable(loaded) == comparable(s)) << name << " at step " << step.index;
      }
      // After the player is no longer alive, the row carries no input.
      slice.writer->add({step.index, step.index, s.room, s.state,
                         step.sim->alive ? std::optional<std::uint8_t>(step.input) : std::nullopt},
                        snapshot);
    }
    return true;
  };
  const PlayResult played = playGame(content(), program(), winInputs(), visit);
  // Exit code 2 is the win here, as the message says.
  ASSERT_EQ(played.endCode, 2u) << "the won game does not end in the win";
  // Every slice must have opened; otherwise the loop below would replay fewer mechanics without
  // failing.
  for (const char* name : {"lift", "actors", "balls", "follower", "objects", "ending"})
    ASSERT_TRUE(slices.count(name)) << "the won game never shows " << name;
  // Index of the final step, used as after_step of the ending outcome.
  const std::string last = std::to_string(played.steps - 1);

  for (auto& [name, slice] : slices) {
    SCOPED_TRACE(name);
    // Only the ending slice records an outcome; every other slice has an empty outcomes array.
    const std::string outcomes = name == "ending" ? R"({"after_step": )" + last + R"(, "outcome": "ending"})" : "";
    slice.writer->writeRun("{\"pokes\": [" + slice.pokes + "], \"outcomes\": [" + outcomes + "]}");
    slice.writer.reset();
    // The new-game slice replays with new-game set; each snapshot slice replays from its own start
    // step.
    const Replayed r = replay(dir() / name, slice.start < 0 ? from(-1, true) : from(static_cast<int>(slice.start)));
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // A snapshot slice compares the steps after its start step. For a lift slice opening at 500
    // this gives min(660, steps) - 500 - 1 = 159. The ending slice gets steps - ending - 1.
    const std::int64_t compared = slice.start < 0 ? slice.end : std::min(slice.end, played.steps) - slice.start - 1;
    const std::string outcome = name == "ending" ? "ending: outcome after step " + last + " matches: ending\n" : "";
    // The new-game replay picks its start row itself, so any step number is accepted there.
    const std::string from = slice.start < 0 ? "\\d+" : std::to_string(slice.start);
    // The outcome line comes before the summary in the output.
    EXPECT_TRUE(std::regex_match(r.out, std::regex(outcome + matched(compared, from, name) + "\n"))) << r.out;
  }
}

}  // namespace
}  // namespace tracetest

namespace tracetest {
namespace {

// Rows in each trace of the start and end cases; the summary counts are worked out from it.
constexpr std::int64_t kShort = 60;


// Edits every row of a trace.
std::function<void(const fs::path&)> eachRow(std::function<void(Json&, std::size_t)> edit, bool blankLines = false) {
  // Reads all rows, lets edit change each one with its index, and writes them back. blankLines is
  // handed on to writeRows for the case that checks blank lines.
  return [=](const fs::path& t) {
    auto rows = readRows(t);
    for (std::size_t i = 0; i < rows.size(); ++i) edit(rows[i], i);
    writeRows(t, rows, blankLines);
  };
}

// Truncates dgroup.bin to whole records, so row `records` and every row after it has no snapshot;
// 0 leaves the file empty.
void keepSnapshots(const fs::path& t, std::size_t records) { fs::resize_file(t / "dgroup.bin", records * kSnapshotSize); }

struct Case {
  const char* what;
  std::function<void(const fs::path&)> damage;
  app::ReplayOptions options;
  int code;
  // Matched with regex_match, so it must cover all of standard output.
  std::string out;  // a pattern for the whole standard output
  // Compared exactly once {dir} is replaced by the test folder.
  std::string err;  // the whole log
};

// A folder where the trace has (or may have) a file.
std::function<void(const fs::path&)> inPlaceOf(const char* file) {
  // The file is removed first, so the folder takes its exact name whether or not the file existed.
  return [file](const fs::path& t) {
    fs::remove(t / file);
    fs::create_directories(t / file);
  };
}

// A link where the trace has a file; to /proc/self/mem on Linux, a regular
// file whose first read fails.
std::function<void(const fs::path&)> linkedTo(const char* file, const char* target) {
  // fs::remove first, because create_symlink fails when the name is taken.
  return [file, target](const fs::path& t) {
    fs::remove(t / file);
    fs::create_symlink(target, t / file);
  };
}

TEST_F(TraceTest, StartRowsRowValuesAndTheEndOfTheRows) {
  // Leaves the standing trace as recorded.
  const auto none = [](const fs::path&) {};
  const std::vector<Case> cases = {
      {"the first standing row starts", none, {}, 0, matched(kShort - 1, "0") + "\n", ""},
      {"blank lines are not rows", eachRow([](Json&, std::size_t) {}, true), {}, 0, matched(kShort - 1, "0") + "\n", ""},
      {"--from names a step", none, from(10), 0, matched(kShort - 11, "10") + "\n", ""},
      {"--new-game plays from row 0", none, from(10, true), 0, matched(kShort, "10") + "\n", ""},
      {"rows before a standing row in a modelled room are skipped",
       eachRow([](Json& r, std::size_t i) {
         // Rows 0 to 2 have no room and row 3 has nobody standing, so the replay starts at row 4
         // and compares 60 - 5 = 55 steps.
         if (i < 3) r.erase("room");
         if (i == 3) r["pstate"] = 0;
       }),
       {}, 0, matched(kShort - 5, "4") + "\n", ""},
      {"a missing step reads as -1 and 0", eachRow([](Json& r, std::size_t) { r.erase("step"); }), from(-1, true), 0,
       matched(kShort, "0") + "\n", ""},
      {"the input byte is the low byte of held_read",
       eachRow([](Json& r, std::size_t) {
         // Adding 256 leaves the low byte unchanged, so the replay must still match.
         if (r["held_read"].is_number()) r["held_read"] = r["held_read"].get<int>() + 256;
       }),
       {}, 0, matched(kShort - 1, "0") + "\n", ""},
      {"a row in room 75 ends the trace", eachRow([](Json& r, std::size_t i) { if (i == 30) r["room"] = 75; }), {}, 0,
       matched(29, "0") + "\n", ""},
      {"no such step", none, from(999), 2, "", "[error] {dir}/t: no starting step in the trace\n"},
      {"no such step for a new game either", none, from(999, true), 2, "", "[error] {dir}/t: no starting step in the trace\n"},
      {"nobody stands", eachRow([](Json& r, std::size_t) { r["pstate"] = 0; }), from(-1, true), 2, "",
       "[error] {dir}/t: no starting step in the trace\n"},
      {"the start prints its row index, not its step",
       [](const fs::path& t) {
         // Step 900 is row 3, and only rows 0 to 2 keep a snapshot. The message names row index 3,
         // not step 900.
         eachRow([](Json& r, std::size_t i) { r["step"] = 897 + i; })(t);
         keepSnapshots(t, 3);
       },
       from(900), 2, "t: cannot start from step 3: no snapshot\n", ""},
      {"a short dgroup.bin fails only at the row it lacks", [](const fs::path& t) { keepSnapshots(t, 20); }, {}, 2, "",
       "[error] t: no snapshot for row 20\n"},
      {"no state.jsonl", [](const fs::path& t) { fs::remove(t / "state.jsonl"); }, {}, 2, "",
       "[error] {dir}/t: no state.jsonl (record it with tools/re/record_traces)\n"},
      {"a line of blanks is a bad line", [](const fs::path& t) { std::ofstream(t / "state.jsonl", std::ios::app) << "  \n"; },
       {}, 2, "", "[error] {dir}/t: bad line in state.jsonl\n"},
      {"no dgroup.bin", [](const fs::path& t) { fs::remove(t / "dgroup.bin"); }, {}, 2, "",
       "[error] {dir}/t: no dgroup.bin\n"},
      {"a folder for state.jsonl is there", inPlaceOf("state.jsonl"), {}, 2, "",
       "[error] {dir}/t: state.jsonl cannot be read: Is a directory\n"},
      {"a folder for dgroup.bin is there", inPlaceOf("dgroup.bin"), {}, 2, "",
       "[error] {dir}/t: dgroup.bin cannot be read: Is a directory\n"},
      {"a state.jsonl whose read fails is there", linkedTo("state.jsonl", "/proc/self/mem"), {}, 2, "",
       "[error] {dir}/t: state.jsonl cannot be read: Input/output error\n"},
      {"a dgroup.bin whose read fails has no lacking snapshot", linkedTo("dgroup.bin", "/proc/self/mem"), {}, 2,
       "t: cannot start from step 0: dgroup.bin cannot be read: Input/output error\n", ""},
      {"a folder for run.json is refused", inPlaceOf("run.json"), {}, 2, "",
       "[error] {dir}/t: run.json is not a regular file\n"},
      {"a run.json larger than any input is refused",
       [](const fs::path& t) {
         std::ofstream(t / "run.json").close();
         // 64 << 20 is 67108864, so the file is one byte over the limit in the message.
         fs::resize_file(t / "run.json", (std::uintmax_t{64} << 20) + 1);  // sparse: nothing is written
       },
       {}, 2, "",
       "[error] {dir}/t: run.json holds more than 67108864 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Skips the /proc/self/mem cases where that path is not a regular file.
    if (std::strstr(c.what, "read fails") && !fs::is_regular_file("/proc/self/mem")) continue;
    // Removes the previous case's damage before a fresh trace is recorded.
    fs::remove_all(dir() / "t");
    const fs::path t = newGameTrace("t", kShort);
    // Every row standing, whatever the recording does first.
    eachRow([](Json& r, std::size_t) { r["pstate"] = 1; })(t);
    // The damage runs after the standing edit, so a case can undo it, as "nobody stands" does.
    c.damage(t);
    const Replayed r = replay(t, c.options);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << r.out;
    // The expected log is written with {dir} so that it does not depend on the test folder.
    EXPECT_EQ(r.err, std::regex_replace(c.err, std::regex("\\{dir\\}"), dir().string())) << r.err;
  }
}

}  // namespace
}  // namespace tracetest

namespace tracetest {
namespace {

using Snapshot = std::vector<std::uint8_t>;

TEST_F(TraceTest, AStartSnapshotThatDoesNotLoadSaysWhy) {
  // Byte `at` of entity k; entity records lie 15 bytes apart from 0x90DD.
  const auto entity = [](std::size_t k, std::size_t at) { return 0x90DD + 15 * k + at; };
  const std::vector<std::pair<std::function<void(Snapshot&)>, std::string>> cases = {
      {[](Snapshot& d) { putU16(d, 0x5AB5, 0x1234); }, "inventory slot is not an object record"},
      {[&](Snapshot& d) { ++d[entity(3, 0)]; }, "entity 3 is not in the room the world says"},
      {[&](Snapshot& d) { putU16(d, entity(5, 3), 1); }, "entity 5: a script pointer is not an instruction or graphic list"},
      {[&](Snapshot& d) { putU16(d, entity(6, 7), 1); }, "entity 6: a script pointer is not an instruction or graphic list"},
      {[](Snapshot& d) { putU16(d, 0x771C, 1); }, "the shared thread's pointer is not an instruction"},
      {[](Snapshot& d) {
         // Every 255 on this 13-byte stride becomes 254, so no end mark is left.
         for (std::size_t at = 0x5C65 + 7; at < d.size(); at += 13) d[at] = d[at] == 255 ? 254 : d[at];
       },
       "the lift table has no end mark before the end of the record"},
      {[](Snapshot& d) { putU16(d, 0x210C, 0x9700); }, "the back page of the tile cache lies past the end of the record"},
      {[](Snapshot& d) { putU16(d, 0x210E, 0xFFFF); }, "the front page of the tile cache lies past the end of the record"},
      {[](Snapshot& d) { putU16(d, 0x63A1, 0x97E0); }, "the entity room pointer leads past the end of the record"},
      {[](Snapshot& d) { d.clear(); }, "no snapshot"},
  };
  // Each case damages snapshot 0 of a fresh three-row trace and expects the start to be refused
  // with the reason on standard output.
  for (const auto& [damage, reason] : cases) {
    SCOPED_TRACE(reason);
    const fs::path t = newGameTrace("t", 3);
    Snapshot d = readSnapshot(t, 0);
    damage(d);
    // An emptied record is written as a dgroup.bin cut to zero records.
    if (d.empty()) keepSnapshots(t, 0);
    else writeSnapshot(t, 0, d);
    const Replayed r = replay(t, from(0));
    EXPECT_EQ(r.code, 2);
    // A start that cannot load reports on standard output rather than in the log.
    EXPECT_EQ(r.out, "t: cannot start from step 0: " + reason + "\n");
  }
  // A record read later with a page out of reach ends the replay there.
  const fs::path t = newGameTrace("t", 3);
  // Row 0 still loads, so the start succeeds. The damaged row 2 ends the replay later, with a log
  // line that names the row.
  Snapshot d = readSnapshot(t, 2);
  putU16(d, 0x210E, 0x9200);
  writeSnapshot(t, 2, d);
  const Replayed r = replay(t, from(0));
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "[error] t: snapshot of row 2: the front page of the tile cache lies past the end of the record\n");
}

TEST_F(TraceTest, PokesWriteTheirBytesOnceTheirFrameIsReached) {
  using State = sim::GameState;
  // Each poke pairs with an edit that makes the same change to the simulated state.
  const std::vector<std::pair<std::string, std::function<void(State&)>>> pokes = {
      {"6AA7=2A03", [](State& s) { s.objects[1].room = 42, s.objects[1].x8 = 3; }},
      {"5D0=34120100", [](State& s) { s.checkpointX = 0x1234, s.checkpointY = 1; }},
      {"5d4=09", [](State& s) { s.checkpointRoom = 9; }},
      {"5AB7=A76A", [](State& s) { s.carried[1] = 1; }},
      {"5D16=07", [](State& s) { s.lives = 7; }},
      {"5AB0=10", [](State& s) { s.energy = 16; }},
      {"63A3=0102", [](State& s) { s.flags[0] = 1, s.flags[1] = 2; }},
      {"6407=05", [](State& s) { s.flags[100] = 5, s.lives = 8; }},  // not compared: checked through a second poke
      {"9109=05", [](State& s) { s.entities[2].var = 5; }},
  };
  for (const auto& [poke, edit] : pokes) {
    SCOPED_TRACE(poke);
    Recording recording;
    // The edit changes the recording at step 5, so rows from step 6 on differ unless the poke at
    // step 5 brings the replay to the same state.
    recording.afterRow = [edit = edit](const Step& step) {
      if (step.index == 5) edit(step.sim->state);
    };
    const fs::path t = newGameTrace("t", 12, recording);
    // flags[100] is not compared, so this case sets lives to 8 as well, through a second poke and
    // through the edit.
    const std::string extra = poke == "6407=05" ? R"(, "5:5D16=08")" : "";
    // The other two pokes in the array must leave the replay matching.
    std::ofstream(t / "run.json") << R"({"pokes": ["12063A3=01", "120:63A3=1", "5:)" << poke << "\"" << extra << "]}";
    const Replayed r = replay(t, from(0));
    // With the poke in place, all 12 rows match.
    EXPECT_EQ(r.code, 0) << r.out;
    fs::remove(t / "run.json");
    // Without run.json the edit shows up at step 6, which proves the poke was what kept the replay
    // matching.
    EXPECT_TRUE(std::regex_search(replay(t, from(0)).out, std::regex("^t: DIVERGED at step 6 \\(frame 6\\)")));
  }
  // Pokes at addresses outside the modelled ones, and an inventory value that is not an object
  // record.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"0:1234=01", "poke at ds:1234"},
      {"0:5D15=0101", "poke at ds:5D15"},
      {"0:64A3=01", "poke at ds:64A3"},
      {"0:5AB5=0100", "inventory poke is not an object record"},
  };
  for (const auto& [poke, reason] : refused) {
    const fs::path t = newGameTrace("t", 3);
    std::ofstream(t / "run.json") << R"({"pokes": [")" << poke << "\"]}";
    const Replayed r = replay(t, from(0));
    EXPECT_EQ(r.code, 3);
    // A refused poke stops the replay with exit code 3 after the one step compared before it.
    EXPECT_EQ(r.out, "t: stopped at step 1: not modelled: " + reason + "\nt: port matches the original for 1 steps, then stops\n");
  }
}

TEST_F(TraceTest, TheEndOfTheGameMatchesTheRecordedOutcomeOrNot) {
  const auto& lose = recording("lose.steps");
  std::vector<bool> restorableAt;
  // Records, for each step, whether a snapshot of it would load back unchanged.
  const PlayResult played = playGame(content(), program(), lose, [&](const Step& step) {
    restorableAt.push_back(restorable(step.sim->state));
    return true;
  });
  // Exit code 1 is game over, as the message says.
  ASSERT_EQ(played.endCode, 1u) << "the lost game does not end in game over";
  // Starts 80 steps before the end, then walks back to the nearest restorable step, or to step 0.
  std::int64_t start = played.steps - 80;
  while (start > 0 && !restorableAt[static_cast<std::size_t>(start)]) --start;
  const std::int64_t last = played.steps - 1;
  const std::string after = std::to_string(last);
  const std::string run = R"({"outcomes": [{"after_step": )" + after + R"(, "outcome": "game_over"}]})";
  // Each case gives a name, the run.json text, the rows cut from the end, the exit code and the
  // output pattern.
  const std::vector<std::tuple<const char*, std::string, std::int64_t, int, std::string>> cases = {
      {"as recorded", run, 0, 0, "t: outcome after step " + after + " matches: game_over\n" +
                                     matched(last - start, std::to_string(start)) + "\n"},
      {"no outcomes", "{}", 0, 1, "t: DIVERGED after step " + after + ": port game_over, original continues or differs\n"},
      {"another step", R"({"outcomes": [{"after_step": 1, "outcome": "game_over"}]})", 0, 1,
       "t: DIVERGED after step " + after + ": port game_over, original continues or differs\n"},
      {"the rows end first", run, 10, 1, "t: DIVERGED: the original ended the game but the port did not\n"},
      {"the rows end first, no outcomes", "{}", 10, 0, matched(last - 10 - start, std::to_string(start)) + "\n"},
  };
  for (const auto& [what, runJson, cut, code, out] : cases) {
    SCOPED_TRACE(what);
    Recording slice;
    slice.first = start;
    // Cutting rows makes the recorded trace stop before the port's game over.
    slice.end = played.steps - cut;
    recordTrace(content(), program(), lose, dir() / "t", slice);
    std::ofstream(dir() / "t" / "run.json") << runJson;
    // Every case starts from the same restorable step.
    const Replayed r = replay(dir() / "t", from(static_cast<int>(start)));
    EXPECT_EQ(r.code, code);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(out))) << r.out;
  }
}

}  // namespace
}  // namespace tracetest

namespace tracetest {
namespace {

// Steps of the won game up to a little after its first speech bubble.
std::int64_t stepsPastFirstBubble() {
  // A separate simulation plays the won inputs only to find the first bubble; the traces are
  // recorded elsewhere.
  sim::Simulation sim(TraceTest::content(), TraceTest::program());
  sim.newGame();
  std::int64_t step = 0;
  // Looks for a bubble among the page operations gathered since the last check, then clears them
  // so the next check sees only new ones.
  const auto bubble = [&] {
    const bool seen = std::any_of(sim.ops.begin(), sim.ops.end(), [](const auto& op) { return op.kind == sim::PageOpKind::Bubble; });
    sim.ops.clear();
    return seen;
  };
  for (std::uint8_t input : winInputs()) {
    bool seen = false;
    // When beginStep returns false, no page operations are looked at for that input.
    if (sim.beginStep(input)) {
      seen = bubble();
      // endStep runs first, and its operations are checked only if it returns true. The || keeps a
      // bubble already seen in beginStep.
      seen = (sim.endStep() && bubble()) || seen;
    }
    // When a bubble is seen, ++step is skipped, so step counts the inputs before it. A bubble at
    // input index 100 returns 120.
    if (seen || ++step >= 3000) break;
  }
  return step + 20;
}

TEST_F(TraceTest, PicturesAreComparedWithTheReferenceFrames) {
  const auto graphics = render::loadGameGraphics(data_test::kRoot);
  ASSERT_TRUE(graphics.has_value());
  Recording recording;
  // With graphics, the recording writes reference pictures into the frames folder.
  recording.graphics = &*graphics;
  const fs::path t = newGameTrace("t", stepsPastFirstBubble(), recording);
  std::vector<fs::path> references;
  for (const auto& entry : fs::directory_iterator(t / "frames")) references.push_back(entry.path());
  // Sorted by name, so references[3] is the fourth picture in name order.
  std::sort(references.begin(), references.end());
  ASSERT_GT(references.size(), 3u);
  app::ReplayOptions options = from(-1, true);
  options.graphics = &*graphics;
  // The summary counts every row, because the new-game replay starts at row 0.
  const std::string summary = matched(static_cast<std::int64_t>(readRows(t).size()), "0");

  Replayed r = replay(t, options);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(std::regex_match(r.out, std::regex(summary + ", " + std::to_string(references.size()) + " frames pixel for pixel\n"))) << r.out;
  // The replay writes each speech bubble's picture under build/frames/t.
  EXPECT_TRUE(fs::exists("build/frames/t/bubble_000.png")) << "a speech bubble's picture";

  // One pixel off in the fourth reference picture.
  const fs::path reference = references[3];
  // The reference stem has five characters before its step digits. stoi below drops leading zeros,
  // so "step_00120" gives step 120.
  const std::string step = reference.stem().string().substr(5);
  auto picture = assets::loadIndexedPng(reference);
  ASSERT_TRUE(picture.has_value());
  // A copy of the unedited pixels, which the saved port frame must equal.
  const std::vector<std::uint8_t> port = picture->pixels;
  // An all-zero palette: only the pixel indices are compared, so the one flipped pixel is the only
  // reported difference.
  const std::vector<std::uint8_t> palette(48, 0);
  // Index 60 * 320 + 7 is pixel (7,60) in a 320-wide picture. Flipping its low bit always changes
  // the value.
  picture->pixels[60 * 320 + 7] ^= 1;
  assets::saveIndexedPng(reference, 320, 200, picture->pixels, palette);
  r = replay(t, options);
  EXPECT_EQ(r.code, 1);
  // The three pictures before the damaged one still match.
  const std::string frameLine = "t: FRAME DIFFERS at step " + std::to_string(std::stoi(step)) + " (frame " +
                                std::to_string(std::stoi(step)) + ") after 3 equal frames\n";
  EXPECT_EQ(r.out, "  frame: 1 pixels differ in (7,60)-(7,60); port frame saved to build/frames/t/step_" + step +
                       "_port.png\n" + frameLine);
  const auto saved = assets::loadIndexedPng("build/frames/t/step_" + step + "_port.png");
  ASSERT_TRUE(saved.has_value());
  // The saved port frame equals the undamaged reference.
  EXPECT_EQ(saved->pixels, port);

  // Pictures that cannot be written: no claim that the port frame was saved.
  fs::remove_all("build");
  // A file named build blocks the folders the picture would be written into.
  std::ofstream("build") << "not a folder";
  r = replay(t, options);
  EXPECT_EQ(r.code, 1);
  // With the write failed, the line has no "saved to" part and the error goes to the log.
  EXPECT_EQ(r.out, "  frame: 1 pixels differ in (7,60)-(7,60)\n" + frameLine);
  EXPECT_EQ(r.err, "[error] cannot write build/frames/t/step_" + step + "_port.png: Not a directory\n");
  // Removes the blocking file so later pictures can be written.
  fs::remove("build");

  // A reference of the wrong size differs without a pixel count.
  assets::saveIndexedPng(reference, 320, 199, std::vector<std::uint8_t>(320 * 199, 0), palette);
  r = replay(t, options);
  EXPECT_EQ(r.code, 1);
  // A picture of 320 by 199 has no pixel count, only the frame line.
  EXPECT_EQ(r.out, frameLine);

  // No reference pictures: nothing to compare, but the bubbles' pictures are
  // owed; the summary stays, and the exit code says they were not written.
  fs::remove_all(t / "frames");
  r = replay(t, options);
  // Without references the replay still succeeds and reports 0 frames.
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(std::regex_match(r.out, std::regex(summary + ", 0 frames pixel for pixel\n"))) << r.out;
  fs::remove_all("build");
  std::ofstream("build") << "not a folder";
  r = replay(t, options);
  // Code 1 only because the bubble picture could not be written; the summary still reports the
  // comparison.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(std::regex_match(r.out, std::regex(summary + ", 0 frames pixel for pixel\n"))) << r.out;
  EXPECT_EQ(r.err, "[error] cannot write build/frames/t/bubble_000.png: Not a directory\n");
}

}  // namespace
}  // namespace tracetest
