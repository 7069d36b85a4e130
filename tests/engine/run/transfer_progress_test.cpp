#include "engine/run/fetch/transfer_progress.h"

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "engine/binding/texts.h"
#include "engine/run/update_run.h"
#include "support/temp_folder.h"
#include "support/test_window.h"

namespace {

// The manifest's length sets both bars, whatever the letter case of the
// header's name (HTTP/2 sends names in lower case).
TEST(HeaderCallback, ContentLengthIsMatchedWithoutRegardToCase) {
  struct Case {
    std::string line;
    std::int64_t max;  // the bars' maximum afterwards; 100 is the window's own
  };
  const std::vector<Case> cases = {
      {"Content-Length: 1234\r\n", 1234}, {"content-length: 5678\r\n", 5678},
      {"CONTENT-LENGTH:42\r\n", 42},      {"Content-Type: text/xml\r\n", 100},
      {"content-length: many\r\n", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempFolder folder;
    TestWindow window;
    Texts texts;
    DownloadSettings settings;
    settings.binding = &window;
    settings.texts = &texts;
    settings.clientRoot = folder.path();
    double stored = 0.0;
    std::atomic<bool> terminated{false};
    UpdateRun run(settings, stored, terminated);

    std::string line = c.line;
    EXPECT_EQ(HeaderCallback(line.data(), 1, line.size(), &run), line.size());
    window.Drain();
    EXPECT_EQ(window.controls().Snapshot().totalMax, c.max);
    EXPECT_EQ(window.controls().Snapshot().fileMax, c.max);
  }
}

}  // namespace
