#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

#include "engine/binding/texts.h"
#include "engine/run/downloader_thread.h"
#include "skin/png_pack.h"
#include "window/form_window_controls.h"
#include "window/launcher_environment.h"
#include "window/main_form_controls.h"
#include "window/news_panel.h"
#include "window/settings_links.h"
#include "window/taskbar_progress.h"

// The launcher form. The process makes two: the first is the application's
// main window and becomes the background window (the skin picture with true
// per-pixel alpha, no controls, carries the taskbar entry); the second, owned
// by the first and always above it, is the interactive window, cut down to its
// controls. Dragging either moves both. Main thread only.
class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // What a press at a screen point means for the window.
  enum class HitTest { Nowhere, Caption, Client };

  // The first form made is the background window; the second is owned by it.
  explicit TMainForm(LauncherEnvironment environment);
  ~TMainForm() override;

  // The creation handler, run once the form and its controls exist.
  void FormCreate();

  bool IsBackground() const;
  // The application's main window (the first form), and the second form.
  static TMainForm* MainForm();
  static TMainForm* InteractiveForm();

  HitTest WMNCHitTest(QPoint screenPoint);
  // Has the other window follow this one to the same top-left corner.
  void WMMove();
  // Shows both windows, the interactive one above its owner, and activates it.
  static void BringToFront();
  // The last hit test on the interactive window fell on a drag area.
  static bool ControlDrag();

  void StartBtnClick();
  void FullCheckBtnClick();
  void CloseBtnClick();
  void MinBtnClick();
  void OpenLink(Action link);
  void LanguageBtnClick(const skin::TImgBtn& button);

  // For the window's own parts and for tests.
  MainFormControls& Controls() { return controls_; }
  const QRegion& Region() const { return region_; }
  const QImage& Layer() const { return layer_; }
  TDownloaderThread* Worker() const { return worker_.get(); }
  bool WorkerRunning() const;
  int LanguageBase() const { return languageBase_; }
  NewsPanel* News() const { return news_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // False when the process is to end: the settings could not be loaded.
  bool BackgroundStartUp();
  void BackgroundLayer();
  void InteractiveSetUp();
  void StartWorker(bool fullCheck);
  void OnAction(Action action);
  void ApplyLanguage(const std::u16string& argument);
  bool FormDisabled() const;

  LauncherEnvironment environment_;
  MainFormControls controls_;
  std::unique_ptr<TaskbarProgress> taskbar_;
  Texts texts_;
  int languageBase_ = 0;
  // Read once per process: the interactive window shares the background
  // window's pack.
  std::shared_ptr<skin::TPngPack> imagePack_;
  QImage dragMask_;
  QImage layer_;
  QRegion region_;
  LinkAddresses links_;
  std::unique_ptr<FormBinding> binding_;
  std::unique_ptr<TDownloaderThread> worker_;
  std::unique_ptr<NewsPanel> news_;
  // A drag the window system does not take over moves the window by hand.
  std::optional<QPoint> manualDragOffset_;
};
