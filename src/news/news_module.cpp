// The news panel's browser engine (Qt WebEngine), built as a module that the
// launcher loads only when the panel is to show a page.
#include <QWebEnginePage>
#include <QWebEngineView>

#include "window/news_browser.h"

namespace {

class NewsPage final : public QWebEnginePage {
 public:
  NewsPage(NewsBrowserHost& host, QObject* parent) : QWebEnginePage(parent), host_(host) {}

 protected:
  bool acceptNavigationRequest(const QUrl& address, NavigationType, bool) override {
    return host_.BeforeNavigate(address);
  }

  QWebEnginePage* createWindow(WebWindowType type) override {
    if (host_.NewWindow()) return nullptr;
    return QWebEnginePage::createWindow(type);
  }

 private:
  NewsBrowserHost& host_;
};

class WebEngineNewsBrowser final : public NewsBrowser {
 public:
  WebEngineNewsBrowser(QWidget* parent, NewsBrowserHost& host) : view_(parent) {
    view_.setPage(new NewsPage(host, &view_));
    QObject::connect(&view_, &QWebEngineView::loadFinished, [&host](bool complete) {
      if (complete) host.DocumentComplete();
    });
  }

  QWidget& Widget() override { return view_; }
  void Load(const QUrl& page) override { view_.load(page); }
  QUrl LocationURL() const override { return view_.url(); }

 private:
  QWebEngineView view_;
};

}  // namespace

extern "C" Q_DECL_EXPORT NewsBrowser* CreateNewsBrowser(QWidget* parent, NewsBrowserHost* host) {
  return new WebEngineNewsBrowser(parent, *host);
}
