#pragma once

#include <filesystem>
#include <memory>

#include <QLibrary>
#include <QUrl>
#include <QWidget>

#include "window/qt/news_browser.h"

// What the news panel does with a navigation its page starts.
enum class NewsNavigation {
  Proceed,         // the news page itself loading (its frames, redirections)
  OpenExternally,  // cancelled here, opened in the user's default browser
  Cancel,          // cancelled, nothing opened
};

// Before the news page has completed, every navigation proceeds; afterwards
// each is cancelled, and web addresses (http, https) go to the user's browser.
NewsNavigation DecideNewsNavigation(bool newsLoaded, const QUrl& address);

// The news panel: a web browser over the placeholder's rectangle, hidden
// until a page in it has completed loading. The browser engine's module is
// loaded only when a page is, so a panel that shows nothing costs nothing.
class NewsPanel final : private NewsBrowserHost {
 public:
  // The panel lies on `window` at the placeholder's rectangle; the module is
  // looked for in moduleFolder; addresses leave through openAddress.
  NewsPanel(QWidget& window, QWidget& placeholder, std::filesystem::path moduleFolder,
            std::function<void(const QUrl&)> openAddress);
  ~NewsPanel() override;

  // Raises platform::Exception when the browser module cannot be loaded.
  void Load(const QUrl& page);
  bool NewsLoaded() const { return newsLoaded_; }

 private:
  bool BeforeNavigate(const QUrl& address) override;
  bool NewWindow() override;
  void DocumentComplete() override;

  QWidget& window_;
  QWidget& placeholder_;
  std::filesystem::path moduleFolder_;
  std::function<void(const QUrl&)> openAddress_;
  bool newsLoaded_ = false;
  QLibrary module_;
  std::unique_ptr<NewsBrowser> browser_;
};
