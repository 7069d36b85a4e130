/*
 * Translates between a release's trusted comment and its three numbers. The parser walks the text
 * word by word and hands the value of a known name to ReadNumber, which fills the matching field
 * once.
 */
#include "engine/signing/release_comment.h"

#include <charconv>

namespace {

template <typename Number>
bool ReadNumber(std::string_view name, std::string_view value, std::optional<Number>& into,
                std::string& error) {
  // A second value is refused rather than letting the first or last one win.
  if (into) {
    error = "the trusted comment gives " + std::string(name) + " twice";
    return false;
  }
  Number number{};
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars would accept a minus sign for the signed fields, stop quietly at the x of "12x",
  // and report an overflow through failure; each case is refused.
  if (value.empty() || value.front() == '-' || failure != std::errc() ||
      end != value.data() + value.size()) {
    error =
        "the trusted comment's " + std::string(name) + " is not a number: " + std::string(value);
    return false;
  }
  into = number;
  return true;
}

}  // namespace

std::optional<ReleaseComment> ParseReleaseComment(std::string_view text, std::string& error) {
  ReleaseComment comment;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t colon = word.find(':');
    // Two blanks in a row give an empty word, which has no colon and is skipped here too.
    if (colon == std::string_view::npos) continue;
    const std::string_view name = word.substr(0, colon);
    const std::string_view value = word.substr(colon + 1);
    bool read = true;
    if (name == "release") {
      read = ReadNumber(name, value, comment.release, error);
    } else if (name == "timestamp") {
      read = ReadNumber(name, value, comment.timestamp, error);
    } else if (name == "expires") {
      read = ReadNumber(name, value, comment.expires, error);
    }
    if (!read) return std::nullopt;
  }
  return comment;
}

std::string ComposeReleaseComment(const ReleaseComment& comment) {
  // A missing release or timestamp is written as 0, which parses back as a given number, not as
  // absent.
  std::string text = "release:" + std::to_string(comment.release.value_or(0)) +
                     " timestamp:" + std::to_string(comment.timestamp.value_or(0));
  if (comment.expires) text += " expires:" + std::to_string(*comment.expires);
  return text;
}
