#include "window/form_window_controls.h"

void FormWindowControls::SetStatusCaption(const std::u16string& text) {
  // The status Tag is set before its text: a negative one is text -Tag
  // followed by a file path.
  const int tag = c_.lblStatus->Tag();
  const std::size_t pathLength = tag < 0 ? StatusArgument(texts_.Get(-tag), text).size() : 0;
  c_.lblStatus->SetCaption(text, pathLength);
}
