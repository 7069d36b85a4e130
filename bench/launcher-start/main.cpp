// launcher-start [--load-news]
//
// Starts the launcher's two windows as the launcher does (settings for an
// unreachable server, so the first worker ends at once), waits until both are
// shown, and ends. With --load-news the news panel first loads an empty page,
// which brings in its browser engine. bench/news-panel times both.
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "platform/message_box.h"
#include "window/main_form.h"
#include "window/settings_resource.h"
#include "window/settings_texts.h"

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  const bool loadNews = argc > 1 && QString(argv[1]) == "--load-news";
  platform::InstallMessageSink(
      [](const std::u16string&, const std::u16string&, platform::MessageIcon) {});

  platform::ResourceArchive resources = platform::ResourceArchive::Own();
  resources.Put(
      {platform::ResourceType::RcData, kSettingsResourceId,
       ComposeSettingsResource(
           {.baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1", .gamePath = u"game"})});
  LauncherEnvironment environment = LauncherEnvironment::OfThisProcess();
  environment.resources = &resources;

  TMainForm background(environment);
  background.FormCreate();
  TMainForm interactive(environment);
  interactive.FormCreate();
  background.show();
  interactive.show();
  if (loadNews) interactive.News()->Load(QUrl("about:blank"));
  // Served until the windows are up (and the page, when asked, has loaded).
  QElapsedTimer waited;
  waited.start();
  while ((loadNews && !interactive.News()->NewsLoaded()) || interactive.WorkerRunning()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (waited.elapsed() > 60000) return 1;
  }
  QCoreApplication::processEvents();
  return 0;
}
