#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {

namespace {

// The index after the closing quote of the string whose opening quote is at
// `at`, or the text's size when it does not close.
std::size_t stringEnd(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      return i + 1;
  }
  return text.size();
}

// The nesting is counted over the brackets outside strings. For a text that
// is no JSON the count may differ from what the parser would build, but the
// parser stops at the first fault, before any bracket the count passed over.
bool nestsDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      i = stringEnd(text, i) - 1;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

nlohmann::json parseJson(std::string_view text, bool* tooDeep) {
  const bool deep = nestsDeeperThan(text, kMaxJsonDepth);
  if (tooDeep != nullptr) *tooDeep = deep;
  if (deep) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

void ArrayOmitter::feed(std::string_view piece) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    switch (state_) {
      case State::Done:
        text_.append(piece.substr(i));
        return;
      case State::InArray:
        // The bulk of the file: only brackets and strings count here.
        for (; i < piece.size(); ++i) {
          const char a = piece[i];
          if (inArrayString_) {
            if (escaped_)
              escaped_ = false;
            else if (a == '\\')
              escaped_ = true;
            else if (a == '"')
              inArrayString_ = false;
          } else if (a == '"') {
            inArrayString_ = true;
          } else if (a == '[') {
            ++arrayDepth_;
          } else if (a == ']' && --arrayDepth_ == 0) {
            text_ += a;
            state_ = State::Done;
            break;
          }
        }
        break;
      case State::String:
        text_ += c;
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '"') {
          const bool named = candidate_ && text_.size() - 1 - keyAt_ == key_.size() &&
                             text_.compare(keyAt_, key_.size(), key_) == 0;
          state_ = named ? State::AfterKey : State::Text;
        }
        break;
      case State::AfterKey:
      case State::AfterColon:
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
          text_ += c;
          break;
        }
        if (state_ == State::AfterKey && c == ':') {
          text_ += c;
          state_ = State::AfterColon;
          break;
        }
        if (state_ == State::AfterColon) {
          // The one top-level member of that name: an array is passed over,
          // anything else is left as it is.
          text_ += c;
          if (c == '[') {
            arrayDepth_ = 1;
            state_ = State::InArray;
          } else {
            state_ = State::Done;
          }
          break;
        }
        state_ = State::Text;  // the name was a value: read the character as text
        --i;
        break;
      case State::Text:
        text_ += c;
        if (c == '"') {
          keyAt_ = text_.size();
          candidate_ = depth_ == 1;
          state_ = State::String;
        } else if (c == '{' || c == '[') {
          ++depth_;
        } else if ((c == '}' || c == ']') && depth_ > 0) {
          --depth_;
        }
        break;
    }
  }
}

NumberFit readWholeNumber(const nlohmann::json& value, std::int64_t min, std::int64_t max, std::int64_t& out,
                          bool integersOnly) {
  constexpr std::uint64_t kSignedMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto outside = [&](bool below) {
    out = below ? min : max;
    return NumberFit::Outside;
  };
  std::int64_t v = 0;
  if (value.is_number_unsigned()) {
    const std::uint64_t u = value.get<std::uint64_t>();
    if (u > kSignedMax) return outside(false);  // beyond 63 bits is beyond any bound
    v = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    v = value.get<std::int64_t>();
  } else if (value.is_number_float() && !integersOnly) {
    const double d = std::trunc(value.get<double>());
    if (std::isnan(d)) {
      out = std::clamp<std::int64_t>(0, min, max);
      return NumberFit::Outside;
    }
    // Compared before the cast: converting a double beyond 64 bits is undefined.
    if (d >= 9223372036854775808.0) return outside(false);
    if (d < -9223372036854775808.0) return outside(true);
    v = static_cast<std::int64_t>(d);
  } else {
    return NumberFit::NoNumber;
  }
  if (v < min || v > max) return outside(v < min);
  out = v;
  return NumberFit::Inside;
}

}  // namespace core
