// The string catalogue's source, as resource-pack reads it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/exception.h"
#include "platform/string_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    platform::ParseStringCatalogue(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const platform::Exception&) {
    // "line <n>: <problem>": the documented refusal.
  }
  return 0;
}
