/*
 * Shows exceptions under a process-wide title and turns failed assertions into exceptions. The
 * title is copied out under its mutex, so the lock is not held while the box blocks.
 */
#include "platform/exception.h"

#include <mutex>

#include "platform/code_page.h"
#include "platform/message_box.h"

namespace platform {
namespace {

std::mutex titleLock;
std::u16string& Title() {
  static std::u16string title;
  return title;
}

}  // namespace

void SetApplicationTitle(std::u16string title) {
  std::lock_guard lock(titleLock);
  Title() = std::move(title);
}

std::u16string ApplicationTitle() {
  std::lock_guard lock(titleLock);
  return Title();
}

void ShowException(const std::exception& error) {
  ShowMessage(Utf8ToUtf16(error.what()), ApplicationTitle(), MessageIcon::Error);
}

}  // namespace platform

namespace platform {

void FailAssertion(const char* expression, const char* file, int line) {
  const std::string path = file;
  const std::size_t source = path.rfind("src/");
  // Keeps what follows the last "src/": "/b/src/platform/hex.cpp" becomes "platform/hex.cpp". A
  // path without it stays whole.
  const std::string unit = source == std::string::npos ? path : path.substr(source + 4);
  throw AssertionFailure(std::string(expression) + " (" + unit + ", line " + std::to_string(line) +
                         ")");
}

}  // namespace platform
