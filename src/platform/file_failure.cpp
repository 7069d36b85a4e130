/*
 * Builds an exception whose message joins what failed, the quoted path, the error number and the
 * system's text for it.
 */
#include <string>

#include "platform/code_page.h"
#include "platform/root_folder.h"
#include "platform/utf8_path.h"

namespace platform {

Exception FileFailure(std::string_view what, const std::filesystem::path& path, int error) {
  return Exception(std::string(what) + " \"" + PathToUtf8(path) + "\". System error " +
                   std::to_string(error) + " (" + Utf16ToUtf8(SystemErrorText(error)) + ")");
}

}  // namespace platform
