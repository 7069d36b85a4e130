#pragma once

#include <memory>
#include <string>

#include "engine/binding/texts.h"
#include "engine/run/downloader_thread.h"
#include "skin/pixel_mask.h"
#include "skin/png_pack.h"
#include "skin/rgba_image.h"
#include "window/form_toolkit.h"
#include "window/form_window_controls.h"
#include "window/launcher_environment.h"
#include "window/main_form_controls.h"
#include "window/settings_links.h"
#include "window/taskbar_progress.h"

// The launcher form: its behaviour, written once for every toolkit. The
// process makes two. The first is the application's main window and becomes
// the background window: the skin picture with true per-pixel alpha, no
// controls, the taskbar entry. The second, owned by the first and always
// above it, is the interactive window, cut down to its controls. Dragging
// either moves both. The toolkit (FormToolkit) creates the windows, shows
// the controls, draws and delivers input; what a press, a click or the
// engine does is decided here. Main thread only.
class TMainForm {
 public:
  // What a press at a point of the window means for it.
  enum class HitTest { Nowhere, Caption, Client };

  // The background form has no owner; the interactive one is owned by it.
  TMainForm(LauncherEnvironment environment, FormToolkit& toolkit, TMainForm* owner = nullptr);
  ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // The creation handler. The background form loads the settings (a failure
  // quits and ends the process with code 1), makes the desktop shortcut and
  // its picture; the interactive one registers the fonts, applies the first
  // language, shapes itself, creates the taskbar and starts the worker.
  void FormCreate();
  // FormCreate as the start-up runs it: an error it raises is shown in the
  // error box, after which the form stays as far as it got.
  void CreateReportingErrors();

  bool IsBackground() const { return owner_ == nullptr; }
  const LauncherEnvironment& Environment() const { return environment_; }

  // The window's size (the background picture's, or the form's own).
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The background window: its picture, premultiplied, and the pixels that
  // take presses (alpha above 0).
  const skin::RgbaImage& Layer() const { return layer_; }
  const skin::PixelMask& LayerMask() const { return layerMask_; }

  // The interactive window: its controls, its shape (where it takes the
  // pointer) and the rectangles it draws in (which hold the shape).
  MainFormControls& Controls() { return controls_; }
  const MainFormControls& Controls() const { return controls_; }
  const skin::PixelMask& Region() const { return region_; }
  const skin::PixelMask& Drawn() const { return drawn_; }

  // A press at (x, y) of this window.
  HitTest WMNCHitTest(int x, int y);
  // The last hit test on the interactive window fell on a drag area.
  bool ControlDrag() const { return controlDrag_; }
  // Whether the other window follows this one's move: a move of the
  // background window, or a drag of the interactive one.
  bool MoveFollows() const;

  void OnAction(Action action);
  void StartBtnClick();
  void FullCheckBtnClick();
  void CloseBtnClick();
  void MinBtnClick();
  void OpenLink(Action link);
  void LanguageBtnClick(const skin::TImgBtn& button);

  TDownloaderThread* Worker() const { return worker_.get(); }
  bool WorkerRunning() const;
  int LanguageBase() const { return languageBase_; }
  const skin::TPngPack& ImagePack() const { return *imagePack_; }

 private:
  // False when the process is to end: the settings could not be loaded.
  bool BackgroundStartUp();
  void BackgroundLayer();
  void InteractiveSetUp();
  void Shape();
  void StartWorker(bool fullCheck);
  void ApplyLanguage(const std::u16string& argument);

  LauncherEnvironment environment_;
  FormToolkit& toolkit_;
  TMainForm* const owner_;
  // The background form's interactive form, once made.
  TMainForm* interactive_ = nullptr;
  int width_;
  int height_;
  MainFormControls controls_;
  std::unique_ptr<TaskbarProgress> taskbar_;
  Texts texts_;
  int languageBase_ = 0;
  // Read once per process: the interactive window shares the background
  // window's pack.
  std::shared_ptr<skin::TPngPack> imagePack_;
  skin::RgbaImage layer_;
  skin::PixelMask layerMask_;
  skin::PixelMask region_;
  skin::PixelMask drawn_;
  skin::PixelMask dragMask_;
  bool controlDrag_ = false;
  LinkAddresses links_;
  std::unique_ptr<FormBinding> binding_;
  std::unique_ptr<TDownloaderThread> worker_;
};
