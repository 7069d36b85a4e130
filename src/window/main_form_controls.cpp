/*
 * Turns the table kMainFormControls into live controls. Each entry goes to MakeControl, which
 * chooses a maker by kind; the loop then adds the name, tag and visibility and appends the control
 * to the list in table order. When all of them exist, Bind fills the typed pointers by name. The
 * list owns the controls and the typed pointers only borrow them, so an entry must not be removed
 * while its pointer is in use.
 */
#include "window/main_form_controls.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/code_page.h"

namespace {

// The window description's picture "<prefix>_<part>"; empty when the
// resources have none.
skin::PngImage DesignPicture(const platform::ResourceArchive& resources, std::string_view prefix,
                             std::string_view part) {
  // A prefix "MIN" with the part "OVER" asks for the resource "MIN_OVER".
  const std::string name = std::string(prefix) + "_" + std::string(part);
  const auto bytes = resources.Find(platform::ResourceType::RcData, platform::Utf8ToUtf16(name));
  return bytes ? skin::PngImage::Read(*bytes) : skin::PngImage();
}

std::unique_ptr<skin::Control> MakeButton(const ControlDescription& d,
                                          const platform::ResourceArchive& resources,
                                          const std::function<void(Action)>& onAction) {
  auto button = std::make_unique<skin::TImgBtn>();
  // Named first: a strip that does not fit is reported by the button's name.
  button->SetName(std::string(d.name));
  button->SetGeometry({d.left, d.top, d.width, d.height});
  // Without a prefix the lookups would ask for names such as "_UP", so they are skipped.
  if (!d.pictures.empty()) {
    button->UpPict().Assign(DesignPicture(resources, d.pictures, "UP"));
    button->OverPict().Assign(DesignPicture(resources, d.pictures, "OVER"));
    button->DownPict().Assign(DesignPicture(resources, d.pictures, "DOWN"));
    button->DisPict().Assign(DesignPicture(resources, d.pictures, "DIS"));
  }
  // The pictures, the frame count and auto-size all come before SetEnabled, because that call
  // shows a picture and sizes the button to it.
  button->SetFramesCount(d.framesCount);
  button->SetInterval(d.interval);
  button->SetAutoSize(true);
  // Shows the normal or the disabled picture, and takes its size.
  button->SetEnabled(d.enabled);
  // Both the handler and the action are copied into the click function, so neither the caller's
  // onAction nor d has to outlive this call.
  button->SetOnClick([onAction, action = d.action] { onAction(action); });
  return button;
}

std::unique_ptr<skin::Control> MakeBar(const ControlDescription& d,
                                       const platform::ResourceArchive& resources) {
  auto bar = std::make_unique<skin::TALProgressBar>();
  bar->SetGeometry({d.left, d.top, d.width, d.height});
  // A part the resources lack is passed as an empty picture.
  bar->LoadDesignImages(DesignPicture(resources, d.pictures, "BACKGROUND"),
                        DesignPicture(resources, d.pictures, "BAR"),
                        DesignPicture(resources, d.pictures, "PEAK"),
                        DesignPicture(resources, d.pictures, "DECORATION"));
  bar->SetMax(d.max);
  bar->SetPeakX(d.peakOffsetX);
  return bar;
}

std::unique_ptr<skin::Control> MakeLabel(const ControlDescription& d) {
  auto label = std::make_unique<TLabel>();
  label->SetGeometry({d.left, d.top, d.width, d.height});
  // The family list starts with the design's face alone; ApplyLanguage puts three families in its
  // place when the status Tag is not 0.
  label->SetFont({{platform::Utf8ToUtf16(d.label.face)}, d.label.pixelSize, d.label.italic});
  label->SetColour(d.label.colour);
  label->SetRightAligned(d.label.rightAligned);
  label->SetCaption(platform::Utf8ToUtf16(d.label.caption));
  return label;
}

// Pictures and panels come back bare, and the caller gives them their geometry.
std::unique_ptr<skin::Control> MakeControl(const ControlDescription& d,
                                           const platform::ResourceArchive& resources,
                                           const std::function<void(Action)>& onAction) {
  switch (d.kind) {
    case ControlKind::Picture:
      return std::make_unique<TPictureBox>();
    case ControlKind::ProgressBar:
      return MakeBar(d, resources);
    case ControlKind::ImageButton:
      return MakeButton(d, resources, onAction);
    case ControlKind::Label:
      return MakeLabel(d);
    case ControlKind::Panel:
      return std::make_unique<skin::Control>();
  }
  // Reached only by a value outside the cases above. The caller uses the result without a test, so
  // a new kind needs its own case.
  return nullptr;
}

// A name the table lacks makes at() throw std::out_of_range, so a renamed control stops the build
// instead of leaving a null pointer. The cast is unchecked: T must fit the class MakeControl
// creates for that entry's kind.
template <typename T>
void Bind(const std::map<std::string_view, skin::Control*>& byName, std::string_view name,
          T*& into) {
  into = static_cast<T*>(byName.at(name));
}

}  // namespace

MainFormControls BuildMainFormControls(const platform::ResourceArchive& resources,
                                       const std::function<void(Action)>& onAction) {
  MainFormControls c;
  std::map<std::string_view, skin::Control*> byName;
  for (const ControlDescription& d : kMainFormControls) {
    std::unique_ptr<skin::Control> control = MakeControl(d, resources, onAction);
    // The other makers have set the geometry themselves. Setting it again here would undo the size
    // a button took from its picture.
    if (d.kind == ControlKind::Picture || d.kind == ControlKind::Panel) {
      control->SetGeometry({d.left, d.top, d.width, d.height});
    }
    control->SetName(std::string(d.name));
    control->SetTag(d.tag);
    control->SetVisible(d.visible);
    // If two entries shared a name, the later one would be bound, though both would stay in the
    // list.
    byName[d.name] = control.get();
    // The entry keeps the address of its table row, so the loop variable has to be a reference,
    // not a copy.
    c.list.push_back({&d, std::move(control)});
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
  Bind(byName, "Panel1", c.Panel1);
  // Moving the struct keeps the typed pointers valid: the controls stay where they are on the heap
  // and only their owners move.
  return c;
}

std::vector<TLabel*> MainFormControls::CatalogueFaceLabels() const {
  return {lblStatus, downloadStatus, speedStatus, totalProgress, fileProgress};
}

// Leaves out downloadStatus and speedStatus, so ApplyLanguage changes their font but not their
// direction.
std::vector<TLabel*> MainFormControls::WordLabels() const {
  return {lblStatus, fileProgress, totalProgress};
}
