/*
 * Both functions convert the UTF-8 text to UTF-16 and pass it to ShowMessage, differing only in
 * the icon.
 */
#include "report.h"

#include "platform/code_page.h"
#include "platform/message_box.h"

void ReportError(const std::string& text) {
  platform::ShowMessage(platform::Utf8ToUtf16(text), u"tollbrook", platform::MessageIcon::Error);
}

void ReportWarning(const std::string& text) {
  platform::ShowMessage(platform::Utf8ToUtf16(text), u"tollbrook", platform::MessageIcon::Warning);
}
