#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The window description of the launcher form: every control with its kind,
// place, size, tag, look and handler, in design order (which is also the
// order of the form's control list). Both windows are built from it; the
// background window then drops every control again.

enum class ControlKind { Picture, ProgressBar, ImageButton, Label, Panel };

// What a click on a control does.
enum class Action {
  None,
  Close,
  Minimize,
  Start,
  FullCheck,
  Website,
  Account,
  Discord,
  YouTube,
  Instagram,
  Facebook,
  FirstLanguage,
  SecondLanguage,
};

struct LabelLook {
  std::string_view caption;
  std::string_view face;  // replaced by the catalogue's face at run time
  int pixelSize = 0;
  bool italic = false;
  std::uint32_t colour = 0;  // 0xRRGGBB
  bool rightAligned = false;
};

struct ControlDescription {
  ControlKind kind = ControlKind::Picture;
  std::string_view name;
  int left = 0, top = 0, width = 0, height = 0;
  int tag = 0;
  bool visible = true;
  bool enabled = true;
  // Image buttons: resource name prefix of the four state pictures
  // ("<prefix>_UP", "_OVER", "_DOWN", "_DIS"), or empty when the pictures
  // come from the image pack per language. Progress bars: prefix of
  // "<prefix>_BACKGROUND", "_BAR", "_PEAK", "_DECORATION" (those present).
  std::string_view pictures;
  Action action = Action::None;
  LabelLook label;
  // Image buttons.
  std::uint32_t framesCount = 1;
  std::uint32_t interval = 1000;
  // Progress bars.
  std::int64_t max = 100;
  int peakOffsetX = 0;

  // Copies with one item changed. Each sets its member itself: clang cannot
  // evaluate a member-pointer helper template in the constant list below.
  constexpr ControlDescription Tag(int value) const {
    ControlDescription copy = *this;
    copy.tag = value;
    return copy;
  }
  constexpr ControlDescription Hidden() const {
    ControlDescription copy = *this;
    copy.visible = false;
    return copy;
  }
  constexpr ControlDescription Disabled() const {
    ControlDescription copy = *this;
    copy.enabled = false;
    return copy;
  }
  constexpr ControlDescription Animated(std::uint32_t frames, std::uint32_t milliseconds) const {
    ControlDescription copy = *this;
    copy.framesCount = frames;
    copy.interval = milliseconds;
    return copy;
  }
};

constexpr ControlDescription Picture(std::string_view name, int l, int t, int w, int h) {
  ControlDescription c;
  c.kind = ControlKind::Picture;
  c.name = name;
  c.left = l, c.top = t, c.width = w, c.height = h;
  return c;
}

constexpr ControlDescription Button(std::string_view name, int l, int t, int w, int h,
                                    std::string_view pictures, Action action) {
  ControlDescription c = Picture(name, l, t, w, h);
  c.kind = ControlKind::ImageButton;
  c.pictures = pictures;
  c.action = action;
  return c;
}

// Labels carry Tag 1: they are drag areas.
constexpr ControlDescription Label(std::string_view name, int l, int t, int w, int h,
                                   LabelLook look) {
  ControlDescription c = Picture(name, l, t, w, h);
  c.kind = ControlKind::Label;
  c.tag = 1;
  c.label = look;
  return c;
}

// Progress bars carry Tag 1: they are drag areas.
constexpr ControlDescription Bar(std::string_view name, int l, int t, int w, int h,
                                 std::string_view pictures, int peakOffsetX) {
  ControlDescription c = Picture(name, l, t, w, h);
  c.kind = ControlKind::ProgressBar;
  c.tag = 1;
  c.pictures = pictures;
  c.peakOffsetX = peakOffsetX;
  return c;
}

constexpr ControlDescription Panel(std::string_view name, int l, int t, int w, int h) {
  ControlDescription c = Picture(name, l, t, w, h);
  c.kind = ControlKind::Panel;
  return c;
}

struct FormDescription {
  std::string_view caption;
  int clientWidth, clientHeight;
  std::string_view fontFace;
  int fontPixelSize;
};

inline constexpr FormDescription kMainForm{"Tarnwick", 1000, 720, "Tahoma", 11};

inline constexpr std::uint32_t kLabelGold = 0x887E68;
inline constexpr std::uint32_t kStatusGrey = 0xC7C0B9;
inline constexpr std::uint32_t kCaptionSand = 0xCCC3A8;

// clang-format off
inline constexpr std::array kMainFormControls{
  Picture("background", 0, 0, 1000, 720),
  Bar("file_progress", 1036, 117, 661, 18, "FILEBAR", -1),
  Button("CloseBtn", 842, 231, 22, 22, "CLOSEBTN", Action::Close),
  Button("MinBtn", 1061, 35, 9, 9, "MINBTN", Action::Minimize),
  Button("InstagramBtn", 817, 380, 56, 24, "INSTAGRAMBTN", Action::Instagram),
  Button("FacebookBtn", 817, 352, 56, 24, "FACEBOOKBTN", Action::Facebook),
  Label("downloadStatus", 432, 557, 191, 16, {"", "Cambria", 12, true, kLabelGold, true}),
  Button("StartBtn", 624, 525, 293, 85, "", Action::Start).Disabled().Animated(48, 30),
  Button("FullCheckBtn", 715, 495, 152, 23, "", Action::FullCheck).Disabled(),
  Label("lblStatus", 168, 502, 541, 20, {"Loading...", "Cambria", 15, true, kStatusGrey}),
  Button("engBtn", 1036, 35, 19, 12, "ENGBTN", Action::FirstLanguage).Hidden().Disabled(),
  Button("secondlangBtn", 1036, 53, 19, 12, "SECONDLANGBTN", Action::SecondLanguage)
      .Tag(100).Hidden().Disabled(),
  Label("speedStatus", 126, 557, 85, 16, {"", "Cambria", 12, true, kLabelGold}),
  Label("fileProgress", 1036, 71, 120, 17, {"File Progress", "Cambria", 15, false, kCaptionSand}),
  Label("totalProgress", 1036, 94, 120, 17, {"Total Progress", "Cambria", 15, false, kCaptionSand}),
  Button("WebsiteBtn", 817, 296, 56, 24, "WEBSITEBTN", Action::Website),
  Button("AccountBtn", 817, 436, 56, 24, "ACCOUNTBTN", Action::Account),
  Button("DiscordBtn", 817, 324, 56, 24, "DISCORDBTN", Action::Discord),
  Button("YouTubeBtn", 817, 408, 56, 24, "YOUTUBEBTN", Action::YouTube),
  Bar("total_progress", 126, 532, 531, 21, "TOTALBAR", -43),
  Panel("Panel1", 1036, 8, 752, 21).Hidden(),
};
// clang-format on
