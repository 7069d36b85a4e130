#pragma once

#include "platform/message_box.h"

// Message boxes of the launcher: modal boxes with no owner window. The thread
// that meets the message waits until the box is closed. On the main thread
// the box is application-modal (the windows do not answer meanwhile); an
// engine thread's box is shown by the main thread without blocking it, so the
// window keeps painting and its buttons keep working while the engine waits.
platform::MessageSink QtMessageSink();
