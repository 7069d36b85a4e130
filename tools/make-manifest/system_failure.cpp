/*
 * Builds the exception's text; the code is looked up in the system category, so pass the operating
 * system's own.
 */
#include "system_failure.h"

#include <string>
#include <system_error>

#include "platform/exception.h"

void ThrowSystemFailure(std::string_view action, const std::filesystem::path& path, int error) {
  throw platform::Exception(std::string(action) + " " + path.string() + ": " +
                            std::system_category().message(error));
}
