// files.xml as the server sends it, through the parser the update worker runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/manifest/manifest.h"
#include "platform/exception.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A refused manifest is reported; the report is not what is tested here.
  static const bool quiet = [] {
    platform::InstallMessageSink(
        [](const std::u16string&, const std::u16string&, platform::MessageIcon) {});
    return true;
  }();
  static_cast<void>(quiet);

  ManifestSet manifest;
  File self;
  std::string objects;
  try {
    ParseManifest(std::string_view(reinterpret_cast<const char*>(data), size), manifest, self,
                  objects);
  } catch (const platform::Exception&) {
    // An invalid digest or timestamp: the documented refusal.
  }
  return 0;
}
