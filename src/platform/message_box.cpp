/*
 * Passes messages to one process-wide sink, standard error until another is installed.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <utility>

#include "platform/code_page.h"

namespace platform {
namespace {

void WriteToStandardError(const std::u16string& text, const std::u16string& caption, MessageIcon) {
  const std::string line = Utf16ToUtf8(caption) + ": " + Utf16ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

MessageSink& CurrentSink() {
  // Built on first use, so a message shown during static initialisation still finds a sink.
  static MessageSink sink = WriteToStandardError;
  return sink;
}

}  // namespace

void ShowMessage(const std::u16string& text, const std::u16string& caption, MessageIcon icon) {
  CurrentSink()(text, caption, icon);
}

MessageSink InstallMessageSink(MessageSink sink) {
  // Calling an empty std::function throws, so the default takes its place.
  if (!sink) sink = WriteToStandardError;
  return std::exchange(CurrentSink(), std::move(sink));
}

}  // namespace platform
