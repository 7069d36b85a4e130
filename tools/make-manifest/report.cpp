/*
 * Converts UTF-8 text to UTF-16 and shows it with a caption and icon fixed for each severity.
 */
#include "report.h"

#include "platform/code_page.h"
#include "platform/message_box.h"

void ReportWarning(std::string_view text) {
  platform::ShowMessage(platform::Utf8ToUtf16(text), u"warning", platform::MessageIcon::Warning);
}

void ReportError(std::string_view text) {
  platform::ShowMessage(platform::Utf8ToUtf16(text), u"error", platform::MessageIcon::Error);
}
