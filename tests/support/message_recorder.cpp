/*
 * Puts a recording sink in place of the current one and restores that on destruction, so nested
 * recorders must end in reverse order.
 */
#include "support/message_recorder.h"

#include "platform/code_page.h"

MessageRecorder::MessageRecorder() {
  previous_ =
      platform::InstallMessageSink([this](const std::u16string& text, const std::u16string& caption,
                                          platform::MessageIcon icon) {
        std::lock_guard guard(lock_);
        messages_.push_back({platform::Utf16ToUtf8(text), platform::Utf16ToUtf8(caption), icon});
      });
}

MessageRecorder::~MessageRecorder() {
  platform::InstallMessageSink(previous_);
}

std::vector<MessageRecorder::Message> MessageRecorder::Messages() const {
  // Returns a copy made under the lock, which callers can read while other threads go on adding
  // messages.
  std::lock_guard guard(lock_);
  return messages_;
}

std::vector<std::string> MessageRecorder::Lines() const {
  std::vector<std::string> lines;
  for (const Message& message : Messages()) lines.push_back(message.caption + ": " + message.text);
  return lines;
}
