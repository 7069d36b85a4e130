/*
 * Lays a web view over a placeholder widget and decides where its navigations go. Load creates the
 * view on first use and starts the page; a successful load runs DocumentComplete, which sets
 * newsLoaded_ and brings the view to the front. The page object refers to that same flag, so this
 * one assignment switches its answers from letting everything through to cancelling.
 */
#include "window/news_panel.h"

#include <QDesktopServices>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/message_box.h"

namespace {

// The page of the panel: asks the panel before each navigation and before a
// new window.
class NewsPage final : public QWebEnginePage {
 public:
  // Holds a reference to the panel's flag, not a copy, so a later change is seen here; the flag
  // must outlive the page.
  NewsPage(const bool& newsLoaded, QObject* parent)
      : QWebEnginePage(parent), newsLoaded_(newsLoaded) {}

 protected:
  bool acceptNavigationRequest(const QUrl& address, NavigationType, bool) override {
    switch (DecideNewsNavigation(newsLoaded_, address)) {
      case NewsNavigation::Proceed:
        return true;
      case NewsNavigation::OpenExternally:
        QDesktopServices::openUrl(address);
        return false;
      case NewsNavigation::Cancel:
        return false;
    }
    return false;
  }

  QWebEnginePage* createWindow(WebWindowType type) override {
    if (!newsLoaded_) return QWebEnginePage::createWindow(type);
    platform::ShowMessage(url().toString().toStdU16String(), u"NewWindow2",
                          platform::MessageIcon::Information);
    return nullptr;
  }

 private:
  const bool& newsLoaded_;
};

}  // namespace

NewsNavigation DecideNewsNavigation(bool newsLoaded, const QUrl& address) {
  if (!newsLoaded) return NewsNavigation::Proceed;
  // An address without a scheme gives an empty string and ends in Cancel once the news is loaded.
  const QString scheme = address.scheme().toLower();
  if (scheme == "http" || scheme == "https") return NewsNavigation::OpenExternally;
  return NewsNavigation::Cancel;
}

NewsPanel::NewsPanel(QWidget& window, QWidget& placeholder)
    : window_(window), placeholder_(placeholder) {}

NewsPanel::~NewsPanel() = default;

void NewsPanel::Load(const QUrl& page) {
  if (!browser_) {
    browser_ = std::make_unique<QWebEngineView>(&window_);
    browser_->setPage(new NewsPage(newsLoaded_, browser_.get()));
    browser_->setGeometry(placeholder_.geometry());
    browser_->hide();
    QObject::connect(browser_.get(), &QWebEngineView::loadFinished, [this](bool complete) {
      // A failed load changes nothing: the view stays as it was and the flag keeps its value.
      if (complete) DocumentComplete();
    });
  }
  browser_->load(page);
}

void NewsPanel::DocumentComplete() {
  newsLoaded_ = true;
  browser_->show();
  placeholder_.lower();
  browser_->raise();
  window_.update();
}
