// demo-game: stands in for the game in scripts/demo. It leaves the marker
// file game-started.txt in its working folder (the launcher starts the game
// in the client's folder), then shows a window for a few seconds and ends.
#include <cstdio>
#include <fstream>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kShownMilliseconds = 5000;

// What the demo checks: the game ran, from where and in which folder.
bool WriteMarker(const QString& program) {
  std::ofstream marker("game-started.txt");
  marker << "The game started at "
         << QDateTime::currentDateTime().toString(Qt::ISODate).toStdString() << "\n"
         << "program: " << program.toStdString() << "\n"
         << "working folder: " << QDir::currentPath().toStdString() << "\n";
  return static_cast<bool>(marker.flush());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The marker first: it tells that the game started even where no window
  // can be shown.
  if (!WriteMarker(QApplication::applicationFilePath())) {
    std::fprintf(stderr, "demo-game: cannot write game-started.txt in %s\n",
                 QDir::currentPath().toLocal8Bit().constData());
    return 1;
  }

  QLabel window(QString::fromUtf8("Tarnwick\nThe game is running."));
  window.setWindowTitle(QString::fromUtf8("Tarnwick — the game is running"));
  window.setAlignment(Qt::AlignCenter);
  QFont font = window.font();
  font.setPointSize(20);
  window.setFont(font);
  window.resize(480, 200);
  window.move(QGuiApplication::primaryScreen()->availableGeometry().center() -
              window.rect().center());
  window.show();

  QTimer::singleShot(kShownMilliseconds, &application, &QApplication::quit);
  return application.exec();
}
