#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"

// Installs itself as the process's message sink for its lifetime and keeps
// every message box shown meanwhile (from any thread). Texts are UTF-8.
class MessageRecorder {
 public:
  struct Message {
    std::string text;
    std::string caption;
    platform::MessageIcon icon;
  };

  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  std::vector<Message> Messages() const;
  // "caption: text" per message, for readable failures.
  std::vector<std::string> Lines() const;

 private:
  mutable std::mutex lock_;
  std::vector<Message> messages_;
  platform::MessageSink previous_;
};
