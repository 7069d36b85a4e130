// The scrambled settings resource, as the launcher reads it at start-up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "window/settings_scramble.h"
#include "window/settings_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input is the plain resource, scrambled here, so that the fuzzer
  // mutates the counts and texts themselves.
  std::string stored(reinterpret_cast<const char*>(data), size);
  ScrambleSettings(stored);
  ParseSettingsResource(stored);
  return 0;
}
