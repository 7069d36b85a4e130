// The news panel's browser engine (Qt WebEngine), built as a module that the
// launcher loads only when the panel is to show a page.
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "window/qt/news_browser.h"

// Qt's own setter of the context that every OpenGL context of the process
// shares with; exported by Qt Gui, declared in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The browser engine renders through a context shared with the whole
// process. The launcher does not make one at start, where it would load the
// OpenGL driver (tens of MB and a good part of the start-up) for a panel that
// usually shows nothing: the first browser makes it, as the application would
// have with Qt::AA_ShareOpenGLContexts (Qt warns that the engine starts late,
// and runs).
void EnsureGlobalShareContext() {
  if (QOpenGLContext::globalShareContext()) return;
  auto* context = new QOpenGLContext(QCoreApplication::instance());
  context->create();
  qt_gl_set_global_share_context(context);
}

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
  EnsureGlobalShareContext();
  return new WebEngineNewsBrowser(parent, *host);
}
