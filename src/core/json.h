#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace core {

// The deepest nesting of arrays and objects that a JSON text may have. The
// program's formats need a handful of levels; a value nested far deeper would
// exhaust the stack when it is copied, compared or dumped.
constexpr std::size_t kMaxJsonDepth = 64;

// Every JSON text the program reads is parsed here: without exceptions and
// without comments. The result is discarded (is_discarded()) when the text is
// no JSON, or when it nests deeper than kMaxJsonDepth, which is refused before
// any value is built; `tooDeep`, when given, tells the second case.
nlohmann::json parseJson(std::string_view text, bool* tooDeep = nullptr);

// A JSON text fed in pieces, kept without what the array that is the value of
// `key` in its top-level object holds: the array is found by its brackets
// outside strings and passed over unread; any other text is kept for the
// parser to judge. For a reader that needs only the rest of a file whose bulk
// is one array, without ever holding the array.
class ArrayOmitter {
 public:
  explicit ArrayOmitter(std::string key) : key_(std::move(key)) {}
  void feed(std::string_view piece);
  const std::string& text() const { return text_; }

 private:
  enum class State { Text, String, AfterKey, AfterColon, InArray, Done };
  std::string key_;
  std::string text_;
  State state_ = State::Text;
  std::size_t depth_ = 0;        // objects and arrays open outside strings
  std::size_t arrayDepth_ = 0;   // brackets open inside the passed-over array
  bool escaped_ = false;         // the string's last character was a lone backslash
  bool inArrayString_ = false;   // inside a string of the passed-over array
  std::size_t keyAt_ = 0;        // where the current string's text begins in text_
  bool candidate_ = false;       // the current string is a name of the top-level object
};

// How a JSON value reads as a whole number between two bounds.
enum class NumberFit {
  Inside,    // a number within the bounds: `out` is the number
  Outside,   // a number beyond them: `out` is the nearer bound, for readers that clamp
  NoNumber,  // anything else, a boolean too: `out` is left as it was
};

// The one reading of JSON numbers, under each loader's own rules and error
// texts: an integer as it is, a floating value truncated toward zero, or,
// with integersOnly, taken for no number. Nothing is converted outside the
// range of its target, so no value of a damaged file is undefined behaviour.
NumberFit readWholeNumber(const nlohmann::json& value, std::int64_t min, std::int64_t max, std::int64_t& out,
                          bool integersOnly = false);

}  // namespace core
