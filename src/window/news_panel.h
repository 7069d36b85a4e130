#pragma once

#include <memory>

#include <QRect>
#include <QUrl>
#include <QWidget>

class QWebEngineView;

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
// until a page in it has completed loading. The browser engine is created
// only when a page is loaded, so a panel that shows nothing costs nothing.
class NewsPanel {
 public:
  // The panel lies on `window` at the placeholder's rectangle.
  NewsPanel(QWidget& window, QWidget& placeholder);
  ~NewsPanel();

  void Load(const QUrl& page);
  bool NewsLoaded() const { return newsLoaded_; }

 private:
  void DocumentComplete();

  QWidget& window_;
  QWidget& placeholder_;
  bool newsLoaded_ = false;
  std::unique_ptr<QWebEngineView> browser_;
};
