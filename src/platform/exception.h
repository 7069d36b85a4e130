#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The general exception type: data that cannot be accepted inside a record
// ("Invalid hash: ...") and everything else the application's standard
// exception box shows. The message is UTF-8.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is not a valid integer ("'0xZZ' is not a valid integer value").
class ConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Shows an exception the way the application's standard exception box does:
// the message as text, the application title as caption, the error icon.
// Blocks the calling thread until the box is closed.
void ShowException(const std::exception& error);

// Caption of the standard exception box (the application's title).
void SetApplicationTitle(std::u16string title);
std::u16string ApplicationTitle();

}  // namespace platform

namespace platform {

// An internal impossibility (library initialisation, decompressor or digest
// set-up): raised like any other exception, with the expression and the
// source unit and line in its message.
class AssertionFailure : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] void FailAssertion(const char* expression, const char* file, int line);

}  // namespace platform

#define LAUNCHER_ASSERT(expression) \
  ((expression) ? static_cast<void>(0) : ::platform::FailAssertion(#expression, __FILE__, __LINE__))
