/*
 * Checks how a navigation is decided from the loaded flag and the address, then that a failed load
 * throws and leaves the panel not loaded.
 */
#include "window/qt/news_panel.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "support/temp_folder.h"

namespace {

TEST(NewsPanel, NavigationsProceedUntilTheNewsPageIsCompleteThenLeaveOrStop) {
  // Before loading even a file address proceeds; afterwards the web addresses go outside. QUrl
  // lowercases the scheme, so HTTP counts as http.
  struct Case {
    bool loaded;
    const char* address;
    NewsNavigation expected;
  } cases[] = {
      {false, "https://news.example/frame", NewsNavigation::Proceed},
      {false, "file:///etc/passwd", NewsNavigation::Proceed},
      {true, "https://news.example/story", NewsNavigation::OpenExternally},
      {true, "HTTP://news.example/", NewsNavigation::OpenExternally},
      {true, "file:///etc/passwd", NewsNavigation::Cancel},
      {true, "javascript:alert(1)", NewsNavigation::Cancel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideNewsNavigation(c.loaded, QUrl(c.address)), c.expected) << c.address;
  }
}

TEST(NewsPanel, LoadingWithoutTheBrowserModuleIsReportedAndShowsNothing) {
  TempFolder folder;
  QWidget window;
  // Declared after its parent, so it is destroyed first and the parent never deletes a stack
  // object.
  QWidget placeholder(&window);
  NewsPanel panel(window, placeholder, folder.path(), [](const QUrl&) {});
  EXPECT_THROW(panel.Load(QUrl("https://news.example/")), platform::Exception);
  EXPECT_FALSE(panel.NewsLoaded());
}

}  // namespace
