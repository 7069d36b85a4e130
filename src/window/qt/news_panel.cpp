/*
 * Runs a browser that comes from a separately loaded module. The first Load resolves the module's
 * entry function and creates the browser hidden, with the panel as its host; the browser then
 * calls back into BeforeNavigate, NewWindow and DocumentComplete. The first two answer according
 * to newsLoaded_, which DocumentComplete sets, so the news page loads freely and later navigations
 * are held back.
 */
#include "window/qt/news_panel.h"

#include "platform/exception.h"
#include "platform/message_box.h"

NewsNavigation DecideNewsNavigation(bool newsLoaded, const QUrl& address) {
  if (!newsLoaded) return NewsNavigation::Proceed;
  // An address with no scheme gives an empty string and is cancelled.
  const QString scheme = address.scheme().toLower();
  if (scheme == "http" || scheme == "https") return NewsNavigation::OpenExternally;
  return NewsNavigation::Cancel;
}

NewsPanel::NewsPanel(QWidget& window, QWidget& placeholder, std::filesystem::path moduleFolder,
                     std::function<void(const QUrl&)> openAddress)
    : window_(window),
      placeholder_(placeholder),
      moduleFolder_(std::move(moduleFolder)),
      openAddress_(std::move(openAddress)) {}

NewsPanel::~NewsPanel() {
  // The browser's code lives in the module: it goes first.
  browser_.reset();
}

void NewsPanel::Load(const QUrl& page) {
  if (!browser_) {
    module_.setFileName(QString::fromStdString((moduleFolder_ / kNewsModuleFile).string()));
    const auto create =
        reinterpret_cast<CreateNewsBrowserFunction>(module_.resolve(kCreateNewsBrowserSymbol));
    // Thrown while browser_ is still null, so another Load tries the module again.
    if (!create) throw platform::Exception(module_.errorString().toStdString());
    browser_.reset(create(&window_, this));
    // The placeholder's rectangle is read once, when the browser is created.
    browser_->Widget().setGeometry(placeholder_.geometry());
    browser_->Widget().hide();
  }
  browser_->Load(page);
}

bool NewsPanel::BeforeNavigate(const QUrl& address) {
  switch (DecideNewsNavigation(newsLoaded_, address)) {
    case NewsNavigation::Proceed:
      return true;
    case NewsNavigation::OpenExternally:
      openAddress_(address);
      return false;
    case NewsNavigation::Cancel:
      return false;
  }
  return false;
}

bool NewsPanel::NewWindow() {
  // False lets the request through here, while in BeforeNavigate false cancels.
  if (!newsLoaded_) return false;
  platform::ShowMessage(browser_->LocationURL().toString().toStdU16String(), u"NewWindow2",
                        platform::MessageIcon::Information);
  return true;
}

void NewsPanel::DocumentComplete() {
  newsLoaded_ = true;
  browser_->Widget().show();
  // The placeholder goes to the bottom and the browser to the top, so the browser covers it.
  placeholder_.lower();
  browser_->Widget().raise();
  window_.update();
}
