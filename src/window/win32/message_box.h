#pragma once

#include "platform/message_box.h"

// Message boxes of the launcher on Windows: MessageBoxW with no owner window.
// The thread that meets the message waits until the box is closed. On the
// thread the sink was made on (the windows' thread) the box is task-modal:
// the windows do not answer meanwhile. Any other thread (an engine thread)
// gets a plain box of its own, so the windows keep painting and their buttons
// keep working while the engine waits.
platform::MessageSink Win32MessageSink();
