/*
 * Loads a recorded trace folder into a TraceFolder. readTraceFolder first turns state.jsonl into
 * rows, one per non-empty line, then opens dgroup.bin for per-row seeking reads, then takes the
 * pokes and outcomes from run.json. It stops at the first failure after logging one line, and
 * `out` may then be partly filled. Every JSON value is type-checked before use, so bad input
 * becomes a message rather than an exception. parsePoke turns "FRAME:ADDR=BYTES" texts into Poke
 * values, and stepPictureName builds the reference picture names the replay compares against.
 */
#include "app/trace/trace_folder.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/hex.h"
#include "core/json.h"
#include "core/log.h"

namespace app::trace {

namespace {

using Json = nlohmann::json;

// Rows and run.json come from a recording tool outside this program: every
// value is checked for its type, so that a damaged file ends the replay with a
// message instead of a JSON library exception.
std::optional<std::int64_t> int64Of(const Json& v) {
  // The bounds are the whole int64 range, and only a fit of Inside is accepted. Any other fit
  // gives no value, so no number is taken at a clamped end.
  std::int64_t out = 0;
  if (core::readWholeNumber(v, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), out,
                            true) != core::NumberFit::Inside)
    return std::nullopt;
  return out;
}

// An absent key is accepted and leaves `out` empty. A key that is present but not a whole number
// fails the row.
bool readRowKey(const Json& row, const char* key, std::optional<std::int64_t>& out) {
  const auto it = row.find(key);
  if (it == row.end()) return true;
  const std::optional<std::int64_t> value = int64Of(*it);
  if (!value) return false;
  out = value;
  return true;
}

// The row's problem, or empty.
std::string readRow(const Json& value, Row& row) {
  if (!value.is_object()) return "not an object";
  // Each pair ties a key name to the Row member it fills. The first bad key names the message:
  // "step": "7" gives "\"step\" is not an integer".
  for (const auto& [key, field] :
       {std::pair{"step", &row.step}, {"frame", &row.frame}, {"room", &row.room}, {"pstate", &row.pstate}}) {
    if (!readRowKey(value, key, *field)) return std::string("\"") + key + "\" is not an integer";
  }
  const auto held = value.find("held_read");
  // An absent or null held_read leaves heldRead empty, and the replay reads that as "no input
  // read".
  if (held != value.end() && !held->is_null()) {
    const std::optional<std::int64_t> value = int64Of(*held);
    if (!value) return "\"held_read\" is neither an integer nor null";
    // Only the low byte is kept, so 300 (0x12C) is stored as 0x2C.
    row.heldRead = static_cast<std::uint8_t>(*value & 0xFF);
  }
  return {};
}

// The line for a file of the trace that could not be had: one that is there is
// never called missing.
void logNotHad(const std::filesystem::path& folder, const char* file, core::InputFailure failure,
               const std::string& why, const char* whenMissing = "") {
  if (failure == core::InputFailure::Absent)
    core::log(core::LogLevel::Error, "%s: no %s%s", folder.string().c_str(), file, whenMissing);
  else
    core::log(core::LogLevel::Error, "%s: %s cannot be read: %s", folder.string().c_str(), file, why.c_str());
}

// Rows are appended to `rows`, and those already pushed stay there when a later line fails.
bool readRows(const std::filesystem::path& folder, std::vector<Row>& rows) {
  const std::string name = folder.string();
  core::InputFailure failure = core::InputFailure::Absent;
  std::string why;
  const std::optional<std::string> text =
      core::readInputText(folder / "state.jsonl", core::kMaxInputBytes, &failure, &why);
  if (!text) {
    logNotHad(folder, "state.jsonl", failure, why, " (record it with tools/re/record_traces)");
    return false;
  }
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines, such as after a trailing newline, are skipped and do not count as rows.
    if (line.empty()) continue;
    const Json value = core::parseJson(line);
    // One unparsable line ends the whole read, and no rows after it are taken.
    if (value.is_discarded()) {
      core::log(core::LogLevel::Error, "%s: bad line in state.jsonl", name.c_str());
      return false;
    }
    Row row;
    const std::string problem = readRow(value, row);
    if (!problem.empty()) {
      // The index printed is rows.size(), the zero-based count of rows accepted so far. Because
      // blank lines are skipped, this is not the line number in the file.
      core::log(core::LogLevel::Error, "%s: row %zu of state.jsonl: %s", name.c_str(), rows.size(), problem.c_str());
      return false;
    }
    rows.push_back(row);
  }
  return true;
}

// An absent or unparsable run.json is an empty run description, without a
// message. One that is there but cannot be taken whole (no regular file,
// larger than a tool's input, a read that fails, nesting too deep) ends the
// reading with a line: the replay would go on without its pokes.
std::optional<Json> readRunFile(const std::filesystem::path& folder) {
  const std::string name = folder.string();
  core::InputFailure failure = core::InputFailure::Absent;
  const std::optional<std::string> text = core::readInputText(folder / "run.json", core::kMaxInputBytes, &failure);
  if (!text) {
    // Only Absent returns a usable empty object. Every other failure has been logged and gives
    // nothing.
    switch (failure) {
      case core::InputFailure::Absent: return Json::object();
      case core::InputFailure::NotRegular:
        core::log(core::LogLevel::Error, "%s: run.json is not a regular file", name.c_str());
        break;
      case core::InputFailure::TooLarge:
        core::log(core::LogLevel::Error, "%s: run.json holds more than %ju bytes", name.c_str(), core::kMaxInputBytes);
        break;
      case core::InputFailure::Unreadable:
        core::log(core::LogLevel::Error, "%s: run.json cannot be read", name.c_str());
        break;
    }
    return std::nullopt;
  }
  bool tooDeep = false;
  // The depth flag separates nesting beyond kMaxJsonDepth, which is an error, from ordinary bad
  // JSON, which is handled below.
  Json run = core::parseJson(*text, &tooDeep);
  if (tooDeep) {
    core::log(core::LogLevel::Error, "%s: run.json nests deeper than %zu levels", name.c_str(), core::kMaxJsonDepth);
    return std::nullopt;
  }
  // Unparsable text is treated like a missing file: an empty object, so there are no pokes and no
  // outcomes.
  if (run.is_discarded()) return Json::object();
  return run;
}

// `ok` is written only when the key exists, so the caller must start it at true. The result refers
// either into `run` or to the caller's `empty`, and both must outlive it.
const Json& arrayOr(const Json& run, const char* key, const Json& empty, bool& ok) {
  const auto it = run.find(key);
  if (it == run.end()) return empty;
  ok = it->is_array();
  return ok ? *it : empty;
}

bool readRun(const std::filesystem::path& folder, TraceFolder& out) {
  const std::string name = folder.string();
  const std::optional<Json> read = readRunFile(folder);
  if (!read) return false;
  const Json& run = *read;
  if (!run.is_object()) {
    core::log(core::LogLevel::Error, "%s: run.json is not an object", name.c_str());
    return false;
  }
  const Json empty = Json::array();
  bool ok = true;
  const Json& pokes = arrayOr(run, "pokes", empty, ok);
  if (!ok) {
    core::log(core::LogLevel::Error, "%s: \"pokes\" in run.json is not an array", name.c_str());
    return false;
  }
  // A poke must be a string. parsePoke can return nothing without setting `problem` (no ":" or
  // "="), and such a poke is skipped silently. Only a set problem stops the read, naming the
  // zero-based poke index.
  for (std::size_t i = 0; i < pokes.size(); ++i) {
    std::string problem = pokes[i].is_string() ? "" : "is not a string";
    std::optional<Poke> poke;
    if (problem.empty()) poke = parsePoke(pokes[i].get<std::string>(), problem);
    if (!problem.empty()) {
      core::log(core::LogLevel::Error, "%s: poke %zu in run.json %s", name.c_str(), i, problem.c_str());
      return false;
    }
    if (poke) out.pokes.push_back(std::move(*poke));
  }
  const Json& outcomes = arrayOr(run, "outcomes", empty, ok);
  if (!ok) {
    core::log(core::LogLevel::Error, "%s: \"outcomes\" in run.json is not an array", name.c_str());
    return false;
  }
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Json& o = outcomes[i];
    const auto after = o.is_object() ? o.find("after_step") : o.end();
    const auto text = o.is_object() ? o.find("outcome") : o.end();
    // An absent after_step becomes -1, and a present but non-integer one fails. An absent outcome
    // text becomes empty, so {"outcome":"ending"} yields (-1, "ending").
    const std::optional<std::int64_t> afterStep = after != o.end() ? int64Of(*after) : std::int64_t{-1};
    if (!o.is_object() || !afterStep || (text != o.end() && !text->is_string())) {
      core::log(core::LogLevel::Error,
                "%s: outcome %zu in run.json is not an object with an integer \"after_step\" and a text \"outcome\"",
                name.c_str(), i);
      return false;
    }
    out.outcomes.emplace_back(*afterStep, text != o.end() ? text->get<std::string>() : std::string());
  }
  return true;
}

}  // namespace

// Forwards to the InputFile, which fills `failure` and `why` when the open fails.
bool Snapshots::open(const std::filesystem::path& file, core::InputFailure& failure, std::string& why) {
  return file_.open(file, &failure, &why);
}

std::optional<Dgroup> Snapshots::at(std::uint64_t row, std::string* why) {
  if (why) why->clear();
  Dgroup record(kDgroupSize, 0);
  // For larger rows, row * kDgroupSize would wrap around. Such a row gets nothing, with `why` left
  // empty.
  if (row > std::numeric_limits<std::uint64_t>::max() / kDgroupSize) return std::nullopt;
  // Record n starts at n * 38880, so row 2 is read from offset 77760. A short read, from a partial
  // last record, also gives nothing.
  const std::optional<std::size_t> read = file_.read(row * kDgroupSize, record.data(), kDgroupSize, why);
  if (!read || *read != kDgroupSize) return std::nullopt;
  return record;
}

// For example, "120:1A2B=0A0B" gives frame 120, address 0x1A2B and bytes {0x0A, 0x0B}.
std::optional<Poke> parsePoke(const std::string& text, std::string& problem) {
  const std::size_t colon = text.find(':');
  const std::size_t equals = text.find('=');
  if (colon == std::string::npos || equals == std::string::npos) return std::nullopt;
  Poke poke;
  const std::string frame = text.substr(0, colon);
  char* end = nullptr;
  // strtoll reads the leading decimal digits. Only a frame part with no number at all is refused.
  poke.frame = std::strtoll(frame.c_str(), &end, 10);
  if (end == frame.c_str()) {
    problem = "has no frame number before \":\"";
    return std::nullopt;
  }
  // When "=" comes before ":", the address text is empty, so "5=1:2" is refused with the address
  // message.
  const std::string address = equals > colon ? text.substr(colon + 1, equals - colon - 1) : std::string();
  poke.address = std::strtoull(address.c_str(), &end, 16);
  if (end == address.c_str()) {
    problem = "has no address between \":\" and \"=\"";
    return std::nullopt;
  }
  const std::string bytes = text.substr(equals + 1);
  // Bytes are read as pairs of hex digits; a single trailing digit is not read. Nothing after "="
  // gives a poke with no bytes.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int byte = core::hexByte(bytes[i], bytes[i + 1]);
    if (byte < 0) {
      problem = "has a byte that is not two hexadecimal digits";
      return std::nullopt;
    }
    poke.bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return poke;
}

std::string stepPictureName(std::int64_t step, const char* suffix) {
  char name[64];
  // Step 42 gives "step_00042.png", and with suffix "_port" it gives "step_00042_port.png".
  std::snprintf(name, sizeof name, "step_%05" PRId64 "%s.png", step, suffix);
  return name;
}

// The order is fixed: rows first, then dgroup.bin, then run.json. The first failure returns, so
// later parts stay unread.
bool readTraceFolder(const std::filesystem::path& folder, TraceFolder& out) {
  if (!readRows(folder, out.rows)) return false;
  core::InputFailure failure = core::InputFailure::Absent;
  std::string why;
  if (!out.snapshots.open(folder / "dgroup.bin", failure, why)) {
    logNotHad(folder, "dgroup.bin", failure, why);
    return false;
  }
  return readRun(folder, out);
}

}  // namespace app::trace
