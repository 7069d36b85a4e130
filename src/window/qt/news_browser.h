#pragma once

#include <QUrl>
#include <QWidget>

// The news panel's web browser, as the window sees it. The browser engine
// lives in a module of its own (news_module.h) that the window loads only
// when a page is to be shown, so a launcher whose panel shows nothing never
// loads the engine.

// What the browser asks of the window. Called on the main thread.
class NewsBrowserHost {
 public:
  virtual ~NewsBrowserHost() = default;
  // True lets the navigation proceed; false cancels it.
  virtual bool BeforeNavigate(const QUrl& address) = 0;
  // True cancels the request for a new window.
  virtual bool NewWindow() = 0;
  // A page has completed loading.
  virtual void DocumentComplete() = 0;
};

class NewsBrowser {
 public:
  virtual ~NewsBrowser() = default;
  virtual QWidget& Widget() = 0;
  virtual void Load(const QUrl& page) = 0;
  // The address of the page shown now.
  virtual QUrl LocationURL() const = 0;
};

// The module's one entry point: a browser that is a child widget of parent.
using CreateNewsBrowserFunction = NewsBrowser* (*)(QWidget* parent, NewsBrowserHost* host);
inline constexpr char kCreateNewsBrowserSymbol[] = "CreateNewsBrowser";
// The module's file, beside the launcher.
inline constexpr char kNewsModuleFile[] = "launcher-news.so";
