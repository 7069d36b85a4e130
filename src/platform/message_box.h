#pragma once

#include <functional>
#include <string>

namespace platform {

enum class MessageIcon { None, Error, Warning, Information };

// Where every message box of the process goes. The window installs a sink that
// shows a modal box; tests install a recorder. The default sink writes
// "caption: text" to standard error. A sink is called on the thread that meets
// the message and blocks that thread until the message has been dealt with.
using MessageSink =
    std::function<void(const std::u16string& text, const std::u16string& caption, MessageIcon)>;

// Shows a message box with no owner window and returns when it is closed.
void ShowMessage(const std::u16string& text, const std::u16string& caption, MessageIcon icon);

// Installs a sink (an empty one restores the default) and returns the previous.
// Not meant to be called while other threads show messages.
MessageSink InstallMessageSink(MessageSink sink);

}  // namespace platform
