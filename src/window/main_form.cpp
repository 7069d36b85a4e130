#include "window/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include "engine/signing/public_keys.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "platform/shortcut.h"
#include "window/alpha_region.h"
#include "window/background_layer.h"
#include "window/catalogue_fonts.h"
#include "window/drag_mask.h"
#include "window/game_start.h"
#include "window/input_shape.h"
#include "window/label_fonts.h"
#include "window/language.h"
#include "window/scratch_memory.h"
#include "window/settings_load.h"
#include "window/window_region.h"

namespace {

constexpr std::uint32_t kImagePackId = 1;
constexpr std::int32_t kBackgroundImage = -1;
constexpr char16_t kShortcutDescription[] = u"Play Tarnwick";
// The dock entry the progress belongs to when the build names no shortcut.
constexpr char kDefaultEntryName[] = "launcher";

// The application's forms in creation order: the main window, then the
// interactive window.
TMainForm* forms[2] = {nullptr, nullptr};
bool controlDrag = false;

}  // namespace

TMainForm::TMainForm(LauncherEnvironment environment)
    : QWidget(forms[0], Qt::Window | Qt::FramelessWindowHint),
      environment_(std::move(environment)) {
  (forms[0] ? forms[1] : forms[0]) = this;
  if (!IsBackground()) {
    // Owned by the main window: kept above it, no taskbar entry of its own.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  }
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(
      QString::fromUtf8(kMainForm.caption.data(), static_cast<int>(kMainForm.caption.size())));
  setFixedSize(kMainForm.clientWidth, kMainForm.clientHeight);
  QFont font(
      QString::fromUtf8(kMainForm.fontFace.data(), static_cast<int>(kMainForm.fontFace.size())));
  font.setPixelSize(kMainForm.fontPixelSize);
  setFont(font);
  // The background window shows the picture alone: it never has controls,
  // so it does not decode their pictures either.
  if (!IsBackground()) {
    controls_ = BuildMainFormControls(*this, *environment_.resources,
                                      [this](Action action) { OnAction(action); });
  }
}

TMainForm::~TMainForm() {
  news_.reset();
  worker_.reset();
  dragMask_ = QImage();
  for (TMainForm*& form : forms) {
    if (form == this) form = nullptr;
  }
}

bool TMainForm::IsBackground() const {
  return forms[0] == this;
}
TMainForm* TMainForm::MainForm() {
  return forms[0];
}
TMainForm* TMainForm::InteractiveForm() {
  return forms[1];
}
bool TMainForm::ControlDrag() {
  return controlDrag;
}

void TMainForm::FormCreate() {
  if (IsBackground()) {
    if (!BackgroundStartUp()) return;
    BackgroundLayer();
  } else {
    InteractiveSetUp();
  }
}

bool TMainForm::BackgroundStartUp() {
  if (!LoadSettings(ProcessSettings(), *environment_.resources, environment_.LauncherFolder())) {
    QCoreApplication::quit();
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
  setFixedSize(picture.Width(), picture.Height());
  layer_ = PremultipliedPixels(picture);
  // Presses on fully transparent pixels go to whatever lies behind.
  setMask(PixelsByAlpha(layer_, AlphaPixels::Visible));
  update();
}

void TMainForm::InteractiveSetUp() {
  // The background window has read and checked the same pack already.
  const TMainForm* owner = MainForm();
  if (owner && owner->imagePack_ && owner->environment_.resources == environment_.resources) {
    imagePack_ = owner->imagePack_;
  } else {
    imagePack_ = std::make_shared<skin::TPngPack>();
    imagePack_->Load(*environment_.resources, kImagePackId);
  }
  RegisterCatalogueFonts(*environment_.resources);
  RegisterLabelFonts(*environment_.resources);
  ApplyLanguage({});

  if (owner && imagePack_ == owner->imagePack_ && !owner->layer_.isNull()) {
    // The background window's layer is this very picture, premultiplied.
    controls_.background->SetPremultiplied(owner->layer_);
  } else {
    skin::PngImage background;
    imagePack_->GetImage(kBackgroundImage, background);
    controls_.background->SetPicture(background);
  }
  PresentFramesOnServer(controls_);

  std::vector<ShapedControl> shaped;
  std::vector<QRect> dragAreas;
  QRegion controlRects(controls_.Panel1->geometry());
  for (const MainFormControls::Entry& entry : controls_.list) {
    QWidget& control = *entry.widget;
    if (control.isHidden() || &control == controls_.background) continue;
    const auto* button = qobject_cast<const skin::TImgBtn*>(&control);
    shaped.push_back({control.geometry(), button ? &button->Picture() : nullptr});
    controlRects += control.geometry();
    if (ControlTag(control) != 0 && !button) dragAreas.push_back(control.geometry());
  }
  region_ = BuildWindowRegion(controls_.Panel1->geometry(), shaped);
  ShapeAlphaWindow(*this, region_, controlRects);

  const Settings& settings = ProcessSettings();
  taskbar_ = TaskbarProgress::Create(settings.shortcutName.empty()
                                         ? QString(kDefaultEntryName)
                                         : QString::fromStdU16String(settings.shortcutName));
  if (taskbar_) taskbar_->SetState(TaskbarState::NoProgress);

  controls_.StartBtn->SetEnabled(false);
  controls_.FullCheckBtn->SetEnabled(false);
  dragMask_ = BuildDragMask(size(), dragAreas);
  news_ = std::make_unique<NewsPanel>(*this, *controls_.Panel1, environment_.LauncherFolder(),
                                      environment_.openAddress);
  links_ = ReadLinkAddresses(*environment_.resources).value_or(LinkAddresses());
  binding_ =
      std::make_unique<FormBinding>(*this, controls_, taskbar_, texts_, environment_.endProcess);
  StartWorker(false);
  // Once the windows are up, what setting them up freed goes back.
  QTimer::singleShot(0, this, &ReturnScratchMemory);
}

void TMainForm::StartWorker(bool fullCheck) {
  Settings& settings = ProcessSettings();
  DownloadSettings download;
  download.baseAddress = settings.baseAddress;
  download.gamePath = settings.gamePath;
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

bool TMainForm::WorkerRunning() const {
  return worker_ && worker_->ending() == TDownloaderThread::Ending::Running;
}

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
  const int error = environment_.startGame(environment_.LauncherFolder(), gamePath);
  if (error != 0) {
    // The launcher stays open: the player can read why, then update or close.
    platform::ShowMessage(
        GameStartFailureText(GameFile(environment_.LauncherFolder(), gamePath), error),
        platform::Utf8ToUtf16(std::to_string(error)), platform::MessageIcon::Error);
    return;
  }
  MainForm()->close();
}

void TMainForm::FullCheckBtnClick() {
  controls_.StartBtn->SetEnabled(false);
  controls_.FullCheckBtn->SetEnabled(false);
  StartWorker(true);
}

void TMainForm::CloseBtnClick() {
  environment_.endProcess(0);
}

void TMainForm::MinBtnClick() {
  for (TMainForm* form : forms) {
    if (form) form->showMinimized();
  }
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
    default:
      return;
  }
  if (address->empty()) return;
  environment_.openAddress(QUrl(QString::fromStdU16String(*address)));
}

void TMainForm::LanguageBtnClick(const skin::TImgBtn& button) {
  if (button.Tag() == languageBase_) return;
  const std::u16string argument = CurrentStatusArgument(texts_, *controls_.lblStatus);
  languageBase_ = button.Tag();
  ApplyLanguage(argument);
}

bool TMainForm::FormDisabled() const {
  return !isEnabled() || QApplication::activeModalWidget() != nullptr;
}

TMainForm::HitTest TMainForm::WMNCHitTest(QPoint screenPoint) {
  if (FormDisabled()) return HitTest::Nowhere;
  if (IsBackground()) {
    controlDrag = false;
    // A shaped window takes no presses on its see-through pixels.
    const bool onPicture = mask().isEmpty() || mask().contains(screenPoint - geometry().topLeft());
    return onPicture ? HitTest::Caption : HitTest::Nowhere;
  }
  controlDrag = IsDragArea(dragMask_, screenPoint - geometry().topLeft());
  return controlDrag ? HitTest::Caption : HitTest::Client;
}

void TMainForm::WMMove() {
  if (FormDisabled()) return;
  if (!IsBackground() && !controlDrag) return;
  TMainForm* target = IsBackground() ? (forms[1] ? forms[1] : this) : forms[0];
  if (!target) return;
  target->move(pos());
  BringToFront();
}

void TMainForm::BringToFront() {
  // The interactive window is raised last, whichever window moved: without a
  // window manager that keeps owned windows above their owner, raising the
  // background alone would hide every control.
  for (TMainForm* form : forms) {
    if (!form) continue;
    if (form->isMinimized()) form->showNormal();
    form->raise();
  }
  TMainForm* top = forms[1] ? forms[1] : forms[0];
  if (top) top->activateWindow();
}

void TMainForm::paintEvent(QPaintEvent*) {
  if (layer_.isNull()) return;
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, layer_);
}

void TMainForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton ||
      WMNCHitTest(event->globalPosition().toPoint()) != HitTest::Caption) {
    event->ignore();
    return;
  }
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  manualDragOffset_ = event->globalPosition().toPoint() - pos();
}

void TMainForm::mouseMoveEvent(QMouseEvent* event) {
  if (manualDragOffset_) move(event->globalPosition().toPoint() - *manualDragOffset_);
}

void TMainForm::mouseReleaseEvent(QMouseEvent*) {
  manualDragOffset_.reset();
}

void TMainForm::moveEvent(QMoveEvent*) {
  WMMove();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  event->accept();
  // Closing the main window ends the application.
  if (IsBackground()) QCoreApplication::quit();
}
