#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The trusted comment of a signed release: words "name:value" separated by
// blanks. The launcher reads release (required) and expires (optional); the
// operator's tool writes timestamp as well. Other words are left alone.
struct ReleaseComment {
  std::optional<std::uint64_t> release;
  std::optional<std::int64_t> timestamp;  // Unix seconds
  std::optional<std::int64_t> expires;    // Unix seconds
};

// Nothing, with the reason in `error`, when one of the three words is given
// twice or its value is not a decimal number.
std::optional<ReleaseComment> ParseReleaseComment(std::string_view text, std::string& error);

// "release:<N> timestamp:<T>" and " expires:<E>" when given.
std::string ComposeReleaseComment(const ReleaseComment& comment);
