#include "window/main_form_controls.h"

#include <algorithm>
#include <map>
#include <string>

#include <QFont>
#include <QPalette>

#include "platform/code_page.h"
#include "window/x11_frame_presenter.h"

namespace {

// The window description's picture "<prefix>_<part>"; empty when the
// resources have none.
skin::PngImage DesignPicture(const platform::ResourceArchive& resources, std::string_view prefix,
                             std::string_view part) {
  const std::string name = std::string(prefix) + "_" + std::string(part);
  const auto bytes = resources.Find(platform::ResourceType::RcData, platform::Utf8ToUtf16(name));
  return bytes ? skin::PngImage::Read(*bytes) : skin::PngImage();
}

QWidget* MakeButton(QWidget& form, const ControlDescription& d,
                    const platform::ResourceArchive& resources,
                    const std::function<void(Action)>& onAction) {
  auto* button = new skin::TImgBtn(&form);
  button->setGeometry(d.left, d.top, d.width, d.height);
  button->SetTag(d.tag);
  if (!d.pictures.empty()) {
    button->UpPict().Assign(DesignPicture(resources, d.pictures, "UP"));
    button->OverPict().Assign(DesignPicture(resources, d.pictures, "OVER"));
    button->DownPict().Assign(DesignPicture(resources, d.pictures, "DOWN"));
    button->DisPict().Assign(DesignPicture(resources, d.pictures, "DIS"));
  }
  button->SetFramesCount(d.framesCount);
  button->SetInterval(d.interval);
  button->SetAutoSize(true);
  // Shows the normal or the disabled picture, and takes its size.
  button->SetEnabled(d.enabled);
  QObject::connect(button, &skin::TImgBtn::clicked,
                   [onAction, action = d.action] { onAction(action); });
  return button;
}

QWidget* MakeBar(QWidget& form, const ControlDescription& d,
                 const platform::ResourceArchive& resources) {
  auto* bar = new skin::TALProgressBar(&form);
  bar->setGeometry(d.left, d.top, d.width, d.height);
  bar->SetTag(d.tag);
  bar->LoadDesignImages(DesignPicture(resources, d.pictures, "BACKGROUND"),
                        DesignPicture(resources, d.pictures, "BAR"),
                        DesignPicture(resources, d.pictures, "PEAK"),
                        DesignPicture(resources, d.pictures, "DECORATION"));
  bar->SetMax(d.max);
  bar->SetPeakX(d.peakOffsetX);
  return bar;
}

QWidget* MakeLabel(QWidget& form, const ControlDescription& d) {
  auto* label = new TLabel(&form);
  label->setGeometry(d.left, d.top, d.width, d.height);
  label->SetTag(d.tag);
  QFont font(QString::fromUtf8(d.label.face.data(), static_cast<int>(d.label.face.size())));
  font.setPixelSize(d.label.pixelSize);
  font.setItalic(d.label.italic);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(d.label.colour));
  label->setPalette(palette);
  label->SetAlignment((d.label.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  label->SetCaption(
      QString::fromUtf8(d.label.caption.data(), static_cast<int>(d.label.caption.size())));
  return label;
}

QWidget* MakeControl(QWidget& form, const ControlDescription& d,
                     const platform::ResourceArchive& resources,
                     const std::function<void(Action)>& onAction) {
  switch (d.kind) {
    case ControlKind::Picture: {
      auto* picture = new TPictureBox(&form);
      picture->setGeometry(d.left, d.top, d.width, d.height);
      return picture;
    }
    case ControlKind::ProgressBar:
      return MakeBar(form, d, resources);
    case ControlKind::ImageButton:
      return MakeButton(form, d, resources, onAction);
    case ControlKind::Label:
      return MakeLabel(form, d);
    case ControlKind::Panel: {
      auto* panel = new QWidget(&form);
      panel->setGeometry(d.left, d.top, d.width, d.height);
      return panel;
    }
  }
  return nullptr;
}

template <typename T>
void Bind(const std::map<std::string_view, QWidget*>& byName, std::string_view name, T*& into) {
  into = static_cast<T*>(byName.at(name));
}

}  // namespace

MainFormControls BuildMainFormControls(QWidget& form, const platform::ResourceArchive& resources,
                                       const std::function<void(Action)>& onAction) {
  MainFormControls c;
  std::map<std::string_view, QWidget*> byName;
  for (const ControlDescription& d : kMainFormControls) {
    QWidget* widget = MakeControl(form, d, resources, onAction);
    widget->setObjectName(QString::fromUtf8(d.name.data(), static_cast<int>(d.name.size())));
    widget->setVisible(d.visible);
    c.list.push_back({&d, widget});
    byName[d.name] = widget;
  }
  Bind(byName, "background", c.background);
  Bind(byName, "file_progress", c.file_progress);
  Bind(byName, "CloseBtn", c.CloseBtn);
  Bind(byName, "MinBtn", c.MinBtn);
  Bind(byName, "InstagramBtn", c.InstagramBtn);
  Bind(byName, "FacebookBtn", c.FacebookBtn);
  Bind(byName, "downloadStatus", c.downloadStatus);
  Bind(byName, "StartBtn", c.StartBtn);
  Bind(byName, "FullCheckBtn", c.FullCheckBtn);
  Bind(byName, "lblStatus", c.lblStatus);
  Bind(byName, "engBtn", c.engBtn);
  Bind(byName, "secondlangBtn", c.secondlangBtn);
  Bind(byName, "speedStatus", c.speedStatus);
  Bind(byName, "fileProgress", c.fileProgress);
  Bind(byName, "totalProgress", c.totalProgress);
  Bind(byName, "WebsiteBtn", c.WebsiteBtn);
  Bind(byName, "AccountBtn", c.AccountBtn);
  Bind(byName, "DiscordBtn", c.DiscordBtn);
  Bind(byName, "YouTubeBtn", c.YouTubeBtn);
  Bind(byName, "total_progress", c.total_progress);
  c.Panel1 = byName.at("Panel1");
  return c;
}

std::vector<TLabel*> MainFormControls::CatalogueFaceLabels() const {
  return {lblStatus, downloadStatus, speedStatus, totalProgress, fileProgress};
}

std::vector<TLabel*> MainFormControls::WordLabels() const {
  return {lblStatus, fileProgress, totalProgress};
}

int ControlTag(const QWidget& control) {
  if (const auto* button = qobject_cast<const skin::TImgBtn*>(&control)) return button->Tag();
  if (const auto* bar = qobject_cast<const skin::TALProgressBar*>(&control)) return bar->Tag();
  if (const auto* label = qobject_cast<const TLabel*>(&control)) return label->Tag();
  return 0;
}

namespace {

// Whether every pixel of the premultiplied image is fully opaque.
bool Opaque(const QImage& pixels) {
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    if (!std::all_of(row, row + pixels.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
      return false;
  }
  return true;
}

// The part of the button's rectangle, in its own coordinates, that shows the
// button over the background, or nothing when the frames must be painted: a
// control under the button would have to be part of each frame, and one over
// it that lets the frame show through would need the frame beneath it.
QRegion OwnPart(const MainFormControls& controls, const skin::TImgBtn& button) {
  const QRect area = button.geometry();
  QRegion own(area);
  bool above = false;
  for (const MainFormControls::Entry& entry : controls.list) {
    QWidget& other = *entry.widget;
    if (&other == &button) {
      above = true;
      continue;
    }
    if (&other == controls.background || other.isHidden() || !other.geometry().intersects(area))
      continue;
    const QRect overlap = other.geometry().intersected(area);
    if (!above) return {};
    // What the control itself draws there, with nothing beneath it.
    QImage look(overlap.size(), QImage::Format_ARGB32_Premultiplied);
    look.fill(Qt::transparent);
    other.render(&look, QPoint(), QRegion(overlap.translated(-other.pos())), QWidget::DrawChildren);
    if (!Opaque(look)) return {};
    own -= overlap;
  }
  return own.translated(-area.topLeft());
}

}  // namespace

void PresentFramesOnServer(const MainFormControls& controls) {
  const TPictureBox& background = *controls.background;
  for (const MainFormControls::Entry& entry : controls.list) {
    auto* button = qobject_cast<skin::TImgBtn*>(entry.widget);
    if (!button || button->FramesCount() < 2) continue;
    const QRegion own = OwnPart(controls, *button);
    if (own.isEmpty()) continue;
    const QRect area = button->geometry();
    button->SetFramePresenter(MakeX11FramePresenter(
        *button, background.Premultiplied().copy(area.translated(-background.pos())), own));
  }
}
