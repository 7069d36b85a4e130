#include <string>

#include "platform/code_page.h"
#include "platform/root_folder.h"

namespace platform {

Exception FileFailure(std::string_view what, const std::filesystem::path& path, int error) {
  return Exception(std::string(what) + " \"" + path.string() + "\". System error " +
                   std::to_string(error) + " (" + Utf16ToUtf8(SystemErrorText(error)) + ")");
}

}  // namespace platform
