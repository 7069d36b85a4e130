/*
 * Two forms run this code, and owner_ decides which part each plays: without an owner a form loads
 * the settings and the skin picture, with one it builds the controls, applies a language and runs
 * the worker. The background form's FormCreate has to run first, because the interactive one reads
 * the process settings and borrows the pack and the layer. Clicks come in through OnAction as an
 * Action. A press goes through WMNCHitTest, which records in controlDrag_ what MoveFollows answers
 * from.
 */
#include "window/main_form.h"

#include <exception>

#include "engine/signing/public_keys.h"
#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/shortcut.h"
#include "skin/premultiply.h"
#include "window/catalogue_fonts.h"
#include "window/form_description.h"
#include "window/game_start.h"
#include "window/label_fonts.h"
#include "window/language.h"
#include "window/settings_load.h"
#include "window/window_region.h"

namespace {

constexpr std::uint32_t kImagePackId = 1;
constexpr std::int32_t kBackgroundImage = -1;
constexpr char16_t kShortcutDescription[] = u"Play Tarnwick";
// The taskbar entry the progress belongs to when the build names no shortcut.
constexpr char16_t kDefaultEntryName[] = u"launcher";

}  // namespace

TMainForm::TMainForm(LauncherEnvironment environment, FormToolkit& toolkit, TMainForm* owner)
    : environment_(std::move(environment)),
      toolkit_(toolkit),
      owner_(owner),
      width_(kMainForm.clientWidth),
      height_(kMainForm.clientHeight) {
  // The background window shows the picture alone: it never has controls,
  // so it does not decode their pictures either.
  if (!IsBackground()) {
    // Lets a press on the background clear this form's controlDrag_. The destructor writes to the
    // owner again, so the owner must outlive this form.
    owner_->interactive_ = this;
    // The click handler keeps this form's address, which holds because the form can be neither
    // copied nor moved.
    controls_ =
        BuildMainFormControls(*environment_.resources, [this](Action action) { OnAction(action); });
  }
}

TMainForm::~TMainForm() {
  // The worker reaches the controls through the binding: it goes first.
  worker_.reset();
  if (!IsBackground()) owner_->interactive_ = nullptr;
}

void TMainForm::FormCreate() {
  if (IsBackground()) {
    // endProcess may return, as a recorder in its place does, so a failed load has to stop here,
    // before any picture is read.
    if (!BackgroundStartUp()) return;
    BackgroundLayer();
  } else {
    InteractiveSetUp();
  }
}

void TMainForm::CreateReportingErrors() {
  try {
    FormCreate();
  } catch (const std::exception& error) {
    platform::ShowException(error);
  }
}

bool TMainForm::BackgroundStartUp() {
  if (!LoadSettings(ProcessSettings(), *environment_.resources, environment_.LauncherFolder())) {
    toolkit_.Quit();
    environment_.endProcess(1);
    return false;
  }
  const Settings& settings = ProcessSettings();
  if (!settings.skipDesktopIcon) {
    platform::CreateDesktopIcon(environment_.launcherPath, settings.shortcutName,
                                environment_.LauncherFolder(), kShortcutDescription);
  }
  return true;
}

void TMainForm::BackgroundLayer() {
  skin::PngImage picture;
  imagePack_ = std::make_shared<skin::TPngPack>();
  imagePack_->Load(*environment_.resources, kImagePackId);
  imagePack_->GetImage(kBackgroundImage, picture);
  // The picture's size replaces the design size set by the constructor; the masks below are made
  // to this size.
  width_ = picture.Width();
  height_ = picture.Height();
  layer_ = skin::Premultiplied(picture.Pixels());
  // Presses on fully transparent pixels go to whatever lies behind.
  layerMask_ = skin::PixelMask(width_, height_);
  layerMask_.Toggle(layer_, skin::PixelMask::Alpha::Visible, 0, 0);
}

// The order matters. The fonts are registered before ApplyLanguage hands their families to the
// labels, and the language's button pictures are in place before Shape reads them. The worker
// comes last, because it is given pointers to the binding and the texts.
void TMainForm::InteractiveSetUp() {
  // The background window has read and checked the same pack already.
  if (owner_->imagePack_ && owner_->environment_.resources == environment_.resources) {
    // The archive pointers are compared because another archive could hold other images. A
    // background form that failed before loading has no pack to share.
    imagePack_ = owner_->imagePack_;
  } else {
    imagePack_ = std::make_shared<skin::TPngPack>();
    imagePack_->Load(*environment_.resources, kImagePackId);
  }
  const FontRegistrar registrar = [this](std::string_view font) {
    return toolkit_.RegisterFont(font);
  };
  RegisterCatalogueFonts(*environment_.resources, registrar);
  RegisterLabelFonts(*environment_.resources, registrar);
  // languageBase_ is still 0 here, so the block at 0 is loaded, with no argument for the status
  // text.
  ApplyLanguage({});

  // The layer is reused only along with the shared pack; a pack loaded separately may hold a
  // different picture.
  if (imagePack_ == owner_->imagePack_ && !owner_->layer_.Empty()) {
    // The background window's layer is this very picture, premultiplied.
    controls_.background->SetPremultiplied(owner_->layer_);
  } else {
    skin::PngImage background;
    imagePack_->GetImage(kBackgroundImage, background);
    controls_.background->SetPicture(background);
  }
  Shape();

  const Settings& settings = ProcessSettings();
  taskbar_ = toolkit_.CreateTaskbar(settings.shortcutName.empty() ? kDefaultEntryName
                                                                  : settings.shortcutName);
  if (taskbar_) taskbar_->SetState(TaskbarState::NoProgress);

  // Disabled before the worker starts, so that a click on Full check cannot replace a worker that
  // is still running.
  controls_.StartBtn->SetEnabled(false);
  controls_.FullCheckBtn->SetEnabled(false);
  // A failed read falls back to a default LinkAddresses; OpenLink ignores a click whose address is
  // empty.
  links_ = ReadLinkAddresses(*environment_.resources).value_or(LinkAddresses());
  binding_ = std::make_unique<FormBinding>(
      toolkit_.MainThread(), controls_, taskbar_, texts_, [this] { toolkit_.Quit(); },
      environment_.endProcess);
  StartWorker(false);
}

// Derives three masks from the visible controls, leaving out the background picture: drawn_ from
// all their rectangles, dragMask_ from the tagged ones that are not buttons, and region_ from the
// rectangles together with the button pictures. Panel1's rectangle goes into drawn_ even if the
// panel is hidden.
void TMainForm::Shape() {
  std::vector<ShapedControl> shaped;
  drawn_ = skin::PixelMask(width_, height_);
  dragMask_ = skin::PixelMask(width_, height_);
  drawn_.Add(controls_.Panel1->Geometry());
  for (const MainFormControls::Entry& entry : controls_.list) {
    const skin::Control& control = *entry.control;
    if (!control.Visible() || &control == controls_.background) continue;
    const auto* button = dynamic_cast<const skin::TImgBtn*>(&control);
    // Only a button passes a picture; for any other control the pointer is null and just the
    // rectangle is given.
    shaped.push_back({control.Geometry(), button ? &button->Picture() : nullptr});
    drawn_.Add(control.Geometry());
    // Labels and progress bars with a Tag are drag areas; buttons never.
    if (control.Tag() != 0 && !button) dragMask_.Add(control.Geometry());
  }
  region_ = BuildWindowRegion(width_, height_, controls_.Panel1->Geometry(), shaped);
}

// The worker gets plain pointers to binding_ and texts_, so binding_ must exist before this call
// and both must outlive the worker.
void TMainForm::StartWorker(bool fullCheck) {
  Settings& settings = ProcessSettings();
  DownloadSettings download;
  download.baseAddress = settings.baseAddress;
  download.gamePath = settings.gamePath;
  // A full check turns the flag off for this run alone; the process settings keep their value for
  // later.
  download.spareFlag = fullCheck ? false : settings.spareFlag;
  download.fullCheck = fullCheck;
  download.binding = binding_.get();
  download.texts = &texts_;
  download.clientRoot = environment_.LauncherFolder();
  download.launcherPath = environment_.launcherPath;
  download.publicKeys = ReadPublicKeyResource(*environment_.resources).value_or("");
  // Full check is clickable only after the previous worker has ended, so the
  // worker replaced here is a finished one.
  worker_ = std::make_unique<TDownloaderThread>(download, settings.storedTimestamp);
  worker_->Start();
}

// False also before the first worker has been made, as on the background form.
bool TMainForm::WorkerRunning() const {
  return worker_ && worker_->ending() == TDownloaderThread::Ending::Running;
}

// Passes this form's state to the free function of the same name; the leading :: keeps the call
// from finding this member instead. The pack is dereferenced, so it must have been loaded.
void TMainForm::ApplyLanguage(const std::u16string& argument) {
  ::ApplyLanguage({texts_, controls_, *imagePack_, *environment_.resources}, languageBase_,
                  argument);
}

void TMainForm::OnAction(Action action) {
  switch (action) {
    case Action::None:
      break;
    case Action::Close:
      CloseBtnClick();
      break;
    case Action::Minimize:
      MinBtnClick();
      break;
    case Action::Start:
      StartBtnClick();
      break;
    case Action::FullCheck:
      FullCheckBtnClick();
      break;
    // The button itself is passed on, because its Tag holds the base of its language.
    case Action::FirstLanguage:
      LanguageBtnClick(*controls_.engBtn);
      break;
    case Action::SecondLanguage:
      LanguageBtnClick(*controls_.secondlangBtn);
      break;
    case Action::Website:
    case Action::Account:
    case Action::Discord:
    case Action::YouTube:
    case Action::Instagram:
    case Action::Facebook:
      OpenLink(action);
      break;
  }
}

void TMainForm::StartBtnClick() {
  const std::u16string& gamePath = ProcessSettings().gamePath;
  // An error of 0 means the game has started, and only then is the main window closed.
  const int error = environment_.startGame(environment_.LauncherFolder(), gamePath);
  if (error != 0) {
    // The launcher stays open: the player can read why, then update or close.
    platform::ShowMessage(
        GameStartFailureText(GameFile(environment_.LauncherFolder(), gamePath), error),
        platform::Utf8ToUtf16(std::to_string(error)), platform::MessageIcon::Error);
    return;
  }
  toolkit_.CloseMainWindow();
}

// Both buttons go off before the new worker starts, which keeps a second click from replacing it
// halfway.
void TMainForm::FullCheckBtnClick() {
  controls_.StartBtn->SetEnabled(false);
  controls_.FullCheckBtn->SetEnabled(false);
  StartWorker(true);
}

// Ends the process at once, without waiting for a running worker.
void TMainForm::CloseBtnClick() {
  environment_.endProcess(0);
}

void TMainForm::MinBtnClick() {
  toolkit_.MinimizeWindows();
}

void TMainForm::OpenLink(Action link) {
  const std::u16string* address = nullptr;
  switch (link) {
    case Action::Website:
      address = &links_.website;
      break;
    case Action::Account:
      address = &links_.account;
      break;
    case Action::Discord:
      address = &links_.discord;
      break;
    case Action::YouTube:
      address = &links_.youtube;
      break;
    case Action::Instagram:
      address = &links_.instagram;
      break;
    case Action::Facebook:
      address = &links_.facebook;
      break;
    // Actions that are not links end here, so address is set whenever the code below the switch
    // runs.
    default:
      return;
  }
  if (address->empty()) return;
  environment_.openAddress(*address);
}

void TMainForm::LanguageBtnClick(const skin::TImgBtn& button) {
  if (button.Tag() == languageBase_) return;
  // Taken while texts_ still holds the old language: the argument is found by comparing the
  // caption with the old status text, which ApplyLanguage overwrites.
  const std::u16string argument = CurrentStatusArgument(texts_, *controls_.lblStatus);
  // The Tag is the first id of the language's block. A Tag of 100, for example, would take the
  // pictures 100 + 50 + 0 to 5, which is 150 to 155.
  languageBase_ = button.Tag();
  ApplyLanguage(argument);
}

TMainForm::HitTest TMainForm::WMNCHitTest(int x, int y) {
  // Checked before the rest, so a press while the windows are disabled leaves controlDrag_ as it
  // was.
  if (toolkit_.WindowsDisabled()) return HitTest::Nowhere;
  if (IsBackground()) {
    // A press on the background starts no drag of the interactive window.
    if (interactive_) interactive_->controlDrag_ = false;
    // A shaped window takes no presses on its see-through pixels.
    const bool onPicture = layer_.Empty() || layerMask_.Contains(x, y);
    return onPicture ? HitTest::Caption : HitTest::Nowhere;
  }
  // Kept beyond this call, because MoveFollows is asked later, when the window moves, and has no
  // point to test.
  controlDrag_ = dragMask_.Contains(x, y);
  return controlDrag_ ? HitTest::Caption : HitTest::Client;
}

// The interactive window's move counts only after a press on a drag area; a move from any other
// cause leaves the background where it is.
bool TMainForm::MoveFollows() const {
  if (toolkit_.WindowsDisabled()) return false;
  return IsBackground() || controlDrag_;
}
