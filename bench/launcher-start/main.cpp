// launcher-start [--load-news | --footprint]
//
// Starts the launcher's two windows as the launcher does (settings for an
// unreachable server, so the first worker ends at once and enables Start),
// waits until both are shown, and ends. With --load-news the news panel first
// loads an empty page, which brings in its browser engine; bench/news-panel
// times both. With --footprint it measures the start, the memory once the
// worker has ended and the idle CPU with Start's animation running, and
// prints them (footprint.h); bench/launcher-start/run compares them.
#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>

#include "footprint.h"
#include "platform/message_box.h"
#include "window/qt/qt_launcher.h"
#include "window/settings_resource.h"
#include "window/settings_texts.h"

int main(int argc, char** argv) {
  const double started = ProcessStart();
  QApplication application(argc, argv);
  const QString mode = argc > 1 ? QString(argv[1]) : QString();
  const bool loadNews = mode == "--load-news";
  platform::InstallMessageSink(
      [](const std::u16string&, const std::u16string&, platform::MessageIcon) {});

  // A copy configured by tollbrook (as bench/launcher-start/run makes) runs
  // on its own resources, as the launcher does; otherwise they are copied
  // and given settings.
  LauncherEnvironment environment =
      LauncherEnvironment::OfThisProcess([](const std::u16string&) {});
  platform::ResourceArchive configured;
  if (!environment.resources->Find(platform::ResourceType::RcData, kSettingsResourceId)) {
    configured = *environment.resources;
    configured.Put(
        {platform::ResourceType::RcData, kSettingsResourceId,
         ComposeSettingsResource(
             {.baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1", .gamePath = u"game"})});
    environment.resources = &configured;
  }

  QtLauncher launcher(environment);
  launcher.Create();
  const PaintWatch watch({&launcher.BackgroundWindow(), &launcher.InteractiveWindow()});
  launcher.ShowWindows();
  TMainForm& interactive = launcher.Interactive();
  if (mode == "--footprint") {
    return MeasureFootprint(started, watch, [&] { return interactive.WorkerRunning(); });
  }
  NewsPanel& news = *launcher.InteractiveWindow().News();
  if (loadNews) news.Load(QUrl("about:blank"));
  // Served until the windows are up (and the page, when asked, has loaded).
  QElapsedTimer waited;
  waited.start();
  while ((loadNews && !news.NewsLoaded()) || interactive.WorkerRunning()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (waited.elapsed() > 60000) return 1;
  }
  QCoreApplication::processEvents();
  return 0;
}
