// skin-gallery OUTPUT_FOLDER [ART_FOLDER]
//
// Draws each picture-drawn control in its states and writes one PNG sheet per
// control into OUTPUT_FOLDER: buttons normal, hover, pressed and disabled
// (plus some animation frames), progress bars at several positions. Without
// ART_FOLDER the pictures are made up here; with it (laid out like
// resources/skin: form/<name>_{up,over,down,dis}.png,
// form/<name>_{background,bar,peak,decoration}.png and
// <language>/{start,fullcheck}_{normal,hover,disabled}.png) the real art is
// drawn. The controls are drawn by the launcher's own Qt widgets. Runs
// without a display.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPainter>

#include "platform/exception.h"
#include "skin/frame_strip.h"
#include "skin/image_button.h"
#include "skin/progress_bar.h"
#include "window/qt/control_widgets.h"

namespace fs = std::filesystem;

namespace {

const QColor kSheetColour(64, 72, 80);  // shows see-through parts of the art
constexpr int kMargin = 8;

// Rows of labelled pictures, stacked into one image.
class Sheet {
 public:
  // Rows keep the order in which they are added, and Save lays them out from top to bottom in that
  // order.
  void Add(const QString& label, const QImage& picture) { rows_.emplace_back(label, picture); }

  // Works in two passes: the first finds the sheet's size, the second draws. Both must use the
  // same row height, or the last rows would run off the sheet. A row is at least 14 pixels high so
  // that its label fits beside a small picture: a 9-pixel picture takes 14 + 8, a 32-pixel one 32
  // + 8.
  void Save(const fs::path& file) const {
    int width = 0, height = kMargin;
    for (const auto& [label, picture] : rows_) {
      width = std::max(width, kLabelWidth + picture.width());
      height += std::max(picture.height(), 14) + kMargin;
    }
    QImage sheet(width + 2 * kMargin, height, QImage::Format_RGB32);
    sheet.fill(kSheetColour);
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    int top = kMargin;
    for (const auto& [label, picture] : rows_) {
      // drawText at a point takes the baseline, not the top, hence the 12 pixels down into the
      // row.
      painter.drawText(kMargin, top + 12, label);
      painter.drawImage(kMargin + kLabelWidth, top, picture);
      top += std::max(picture.height(), 14) + kMargin;
    }
    // The painter has to finish before the image is saved.
    painter.end();
    if (!sheet.save(QString::fromStdString(file.string()), "PNG")) {
      throw platform::Exception("Cannot write " + file.string());
    }
    // Printed only after a successful save, so the output lists the files that were really
    // written.
    std::printf("%s\n", file.string().c_str());
  }

 private:
  static constexpr int kLabelWidth = 140;
  std::vector<std::pair<QString, QImage>> rows_;
};

// What the control paints, over the sheet's colour.
QImage Shot(QWidget& control) {
  QImage shot(control.size(), QImage::Format_RGB32);
  shot.fill(kSheetColour);
  // The empty flags leave out the window background that render would otherwise paint first, so
  // the sheet's colour shows through the transparent parts.
  control.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
  return shot;
}

// A file that doesn't exist gives an empty picture instead of an error, since art may lack some
// states or layers. A file that exists is left to ReadFile.
skin::PngImage Load(const fs::path& file) {
  return fs::exists(file) ? skin::PngImage::ReadFile(file) : skin::PngImage();
}

// A picture painted here, as the skin holds pictures: straight RGBA.
skin::PngImage SkinPicture(const QImage& painted, skin::Transparency transparency) {
  // Painted images may be premultiplied or in another byte order; this brings them to the straight
  // RGBA layout that is copied below.
  const QImage straight = painted.convertToFormat(QImage::Format_RGBA8888);
  skin::RgbaImage pixels(straight.width(), straight.height());
  for (int y = 0; y < pixels.Height(); ++y) {
    // Copied row by row, with each image locating its own rows, so the two need not share the same
    // padding between rows.
    std::memcpy(pixels.MutableRow(y), straight.constScanLine(y), pixels.Stride());
  }
  return skin::PngImage(pixels, transparency);
}

// --- Buttons ---------------------------------------------------------------

struct ButtonArt {
  // `up` must hold a picture, because the button's width and frame count are taken from it; the
  // others may be empty. `name` becomes part of the sheet's file name, so two buttons with the
  // same name would write the same file.
  std::string name;
  skin::PngImage up, over, down, dis;
};

// An animation's frame height: the smallest picture's, when every picture is
// a whole number of such frames.
std::uint32_t FramesOf(const ButtonArt& art, int& frameHeight) {
  // A strip is recognised only when a single-frame picture stands beside it. With normal strips
  // 4080 rows high and a disabled picture of 85, the frame height is 85 and the count 48. If all
  // pictures have the same height, the result is one frame. Empty pictures are left out, as their
  // height would spoil the minimum.
  frameHeight = art.up.Height();
  for (const skin::PngImage* picture : {&art.over, &art.down, &art.dis}) {
    if (!picture->Empty()) frameHeight = std::min(frameHeight, picture->Height());
  }
  for (const skin::PngImage* picture : {&art.up, &art.over, &art.down, &art.dis}) {
    if (!picture->Empty() && picture->Height() % frameHeight != 0) return 1;
  }
  return static_cast<std::uint32_t>(art.up.Height() / frameHeight);
}

// The states build on one another: the pointer enters, then presses while inside, then the button
// is disabled. Reordering the calls would change what each shot shows.
void DrawButton(const ButtonArt& art, const fs::path& folder) {
  int frameHeight = 0;
  const std::uint32_t frames = FramesOf(art, frameHeight);
  // Set up as the window does: size, AutoSize and frames, then the pictures.
  skin::TImgBtn button;
  button.SetName(art.name);
  button.Resize(art.up.Width(), frameHeight);
  button.SetAutoSize(true);
  button.SetFramesCount(frames);
  button.UpPict().Assign(art.up);
  button.OverPict().Assign(art.over);
  button.DownPict().Assign(art.down);
  button.DisPict().Assign(art.dis);
  // The widget is declared after the button and the host it refers to, so it is destroyed before
  // them.
  QWidget host;
  ButtonWidget widget(button, host);
  Sheet sheet;
  button.OnTimer();
  sheet.Add("normal", Shot(widget));
  button.MouseEnter();
  sheet.Add("hover", Shot(widget));
  button.MousePress(skin::MouseButton::Left);
  sheet.Add("pressed", Shot(widget));
  button.SetEnabled(false);
  sheet.Add("disabled", Shot(widget));
  button.SetEnabled(true);
  button.OnTimer();  // back to one frame after the whole strip
  // Steps through the strip one timer tick at a time and takes a shot every sixth of it: 12 frames
  // give shots at k = 2, 4, 6, 8 and 10. The max keeps the divisor at 1 for strips shorter than
  // six frames. A still button has one frame and skips the loop.
  for (std::uint32_t k = 1; k < frames; ++k) {
    button.OnTimer();
    if (k % std::max<std::uint32_t>(1, frames / 6) == 0) {
      // The label takes the index from the button itself, not from k, so the sheet shows which
      // frame the button believes it is on.
      sheet.Add(QString("frame %1/%2").arg(button.FrameIndex()).arg(frames), Shot(widget));
    }
  }
  sheet.Save(folder / ("button-" + art.name + ".png"));
}

QImage FacePixels(int width, int height, QColor colour, const QString& text) {
  QImage pixels(width, height, QImage::Format_RGBA8888);
  // A new QImage holds undefined pixels; without this fill the corners outside the rounded face
  // would show them.
  pixels.fill(Qt::transparent);
  QPainter painter(&pixels);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour);
  painter.setPen(colour.darker(160));
  // The half-pixel inset keeps the one-pixel outline whole inside the picture.
  painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 6, 6);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, text);
  painter.end();
  return pixels;
}

skin::PngImage Face(int width, int height, QColor colour, const QString& text) {
  return SkinPicture(FacePixels(width, height, colour, text), skin::Transparency::Partial);
}

// A light that runs across the face, as an encoded strip.
skin::PngImage RunningLight(QColor colour, const QString& text, int frames) {
  std::vector<skin::PngImage> list;
  for (int k = 0; k < frames; ++k) {
    QImage frame = FacePixels(120, 32, colour, text);
    QPainter painter(&frame);
    // SourceAtop paints only where the face already is and keeps its alpha. The light thus stays
    // inside the rounded corners, and all frames have the same alpha, which a strip needs because
    // it carries alpha for frame 0 only.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // With 12 frames the light moves 10 pixels a frame, from 0 to 110. It is 12 wide, so
    // neighbouring positions overlap, and the last one is cut off by the picture's edge.
    painter.fillRect(QRect(k * 120 / frames, 0, 12, 32), QColor(255, 255, 255, 90));
    painter.end();
    list.push_back(SkinPicture(frame, skin::Transparency::Partial));
  }
  return skin::EncodeFrameStrip(list);
}

// The animated set has a still disabled face on purpose useful to FramesOf: its 32 rows are what
// reveals the frame height of the three strips.
std::vector<ButtonArt> MadeUpButtons() {
  return {
      {"still", Face(120, 32, QColor(40, 110, 200), "Normal"),
       Face(120, 32, QColor(70, 150, 240), "Hover"), Face(120, 32, QColor(20, 70, 140), "Pressed"),
       Face(120, 32, QColor(120, 120, 120), "Disabled")},
      {"animated", RunningLight(QColor(40, 150, 60), "Start", 12),
       RunningLight(QColor(70, 190, 90), "Start", 12),
       RunningLight(QColor(20, 100, 40), "Start", 12),
       Face(120, 32, QColor(120, 120, 120), "Start")},
  };
}

// Finds buttons by their files, so new art needs no change here. `art` must be an existing folder,
// which main checks. Directory order is unspecified, so the sheets may be written in a different
// order on another system.
std::vector<ButtonArt> ArtButtons(const fs::path& art) {
  std::vector<ButtonArt> buttons;
  const fs::path form = art / "form";
  if (fs::is_directory(form)) {
    for (const auto& entry : fs::directory_iterator(form)) {
      const std::string file = entry.path().filename().string();
      const std::string suffix = "_up.png";
      // The size test also drops a file called just "_up.png", which would give an empty name.
      // "closebtn_up.png" becomes "closebtn".
      if (file.size() <= suffix.size() || !file.ends_with(suffix)) continue;
      const std::string name = file.substr(0, file.size() - suffix.size());
      buttons.push_back({name, Load(form / (name + "_up.png")), Load(form / (name + "_over.png")),
                         Load(form / (name + "_down.png")), Load(form / (name + "_dis.png"))});
    }
  }
  // The per-language buttons: the window gives the normal picture to both
  // the normal and the pressed state.
  for (const auto& entry : fs::directory_iterator(art)) {
    // This loop meets the form folder as well; it is passed over as long as it holds no
    // start_normal.png or fullcheck_normal.png.
    if (!entry.is_directory()) continue;
    for (const std::string name : {"start", "fullcheck"}) {
      const fs::path normal = entry.path() / (name + "_normal.png");
      if (!fs::exists(normal)) continue;
      const skin::PngImage up = Load(normal);
      // The folder's name goes in front, as in "en-start", so the languages don't overwrite each
      // other's sheets.
      buttons.push_back({entry.path().filename().string() + "-" + name, up,
                         Load(entry.path() / (name + "_hover.png")), up,
                         Load(entry.path() / (name + "_disabled.png"))});
    }
  }
  return buttons;
}

// --- Progress bars ---------------------------------------------------------

struct BarArt {
  std::string name;
  skin::PngImage background, bar, peak, decoration;
};

// Each direction gets a fresh bar and widget, so no position or setting carries over, and all
// shots end up on one sheet. The positions include both ends and their neighbours, where a peak or
// a very short fill is most likely to look wrong.
void DrawBar(const BarArt& art, const std::vector<skin::TProgressDirection>& directions,
             const fs::path& folder) {
  // Indexed by the numeric value of the direction, so the order here must follow that of the enum.
  static const char* const kDirectionNames[] = {"left to right", "right to left", "bottom to top",
                                                "top to bottom"};
  Sheet sheet;
  for (const skin::TProgressDirection direction : directions) {
    skin::TALProgressBar bar;
    QWidget host;
    BarWidget widget(bar, host);
    bar.SetBackground(art.background);
    bar.SetBar(art.bar);
    bar.SetPeak(art.peak);
    bar.SetDecoration(art.decoration);
    bar.SetProgressDirection(direction);
    for (const std::int64_t position : {0, 1, 25, 50, 99, 100}) {
      bar.SetPosition(position);
      sheet.Add(QString("%1 %2%").arg(kDirectionNames[direction]).arg(position), Shot(widget));
    }
  }
  sheet.Save(folder / ("bar-" + art.name + ".png"));
}

// The gradient runs from corner to corner in opaque colours and covers each pixel, so the picture
// needs no clearing first and can be marked as having no transparency.
skin::PngImage Fill(int width, int height, QColor from, QColor to) {
  QImage pixels(width, height, QImage::Format_RGBA8888);
  QPainter painter(&pixels);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(pixels.rect(), gradient);
  painter.end();
  return SkinPicture(pixels, skin::Transparency::None);
}

// The radius is half the longer side, so the light fades out along that side but is cut off at the
// shorter one: 15 x 20 has a radius of 10 but only 7.5 to its left and right edges.
skin::PngImage Glow(int width, int height) {
  QImage pixels(width, height, QImage::Format_RGBA8888);
  pixels.fill(Qt::transparent);
  QPainter painter(&pixels);
  QRadialGradient gradient(width / 2.0, height / 2.0, std::max(width, height) / 2.0);
  gradient.setColorAt(0, QColor(255, 255, 200, 255));
  gradient.setColorAt(1, QColor(255, 220, 80, 0));
  painter.fillRect(pixels.rect(), gradient);
  painter.end();
  return SkinPicture(pixels, skin::Transparency::Partial);
}

skin::PngImage Frame(int width, int height) {
  QImage pixels(width, height, QImage::Format_RGBA8888);
  pixels.fill(Qt::transparent);
  QPainter painter(&pixels);
  // A 2-pixel pen centred on a rectangle inset by 1 fills exactly the outer two pixels. No brush
  // is set, so the middle stays clear and the bar beneath shows.
  painter.setPen(QPen(QColor(230, 230, 230, 200), 2));
  painter.drawRect(QRectF(1, 1, width - 2, height - 2));
  painter.end();
  return SkinPicture(pixels, skin::Transparency::Partial);
}

// Each orientation has its own art, because the pictures are drawn to the bar's shape: 240 x 20
// lying and 24 x 120 standing, with a peak as thick as the bar.
void DrawMadeUpBars(const fs::path& folder) {
  DrawBar({"horizontal", Fill(240, 20, QColor(30, 30, 40), QColor(50, 50, 70)),
           Fill(240, 20, QColor(200, 60, 20), QColor(250, 180, 40)), Glow(15, 20), Frame(240, 20)},
          {skin::pdLeftToRight, skin::pdRightToLeft}, folder);
  DrawBar({"vertical", Fill(24, 120, QColor(30, 30, 40), QColor(50, 50, 70)),
           Fill(24, 120, QColor(20, 120, 200), QColor(60, 220, 160)), Glow(24, 11), Frame(24, 120)},
          {skin::pdBottomToTop, skin::pdTopToBottom}, folder);
}

// The background picture marks a bar, and the other layers are looked up by its name; a missing
// one, such as the file bar's decoration, loads as empty. Art without a form folder gives no bar
// sheets and no error.
void DrawArtBars(const fs::path& art, const fs::path& folder) {
  const fs::path form = art / "form";
  if (!fs::is_directory(form)) return;
  for (const auto& entry : fs::directory_iterator(form)) {
    const std::string file = entry.path().filename().string();
    const std::string suffix = "_background.png";
    if (file.size() <= suffix.size() || !file.ends_with(suffix)) continue;
    const std::string name = file.substr(0, file.size() - suffix.size());
    DrawBar({name, Load(form / (name + "_background.png")), Load(form / (name + "_bar.png")),
             Load(form / (name + "_peak.png")), Load(form / (name + "_decoration.png"))},
            {skin::pdLeftToRight}, folder);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which chooses its platform when it is constructed. The final 0
  // keeps a value the user has already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  // Wrong usage ends with 2 and a failure while drawing with 1, so a calling script can tell them
  // apart.
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: skin-gallery OUTPUT_FOLDER [ART_FOLDER]\n");
    return 2;
  }
  try {
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    if (argc == 3) {
      const fs::path art = argv[2];
      // Checked up front for a clear message; otherwise the directory walk in ArtButtons would be
      // the first to fail.
      if (!fs::is_directory(art)) throw platform::Exception("No art folder: " + art.string());
      for (const ButtonArt& button : ArtButtons(art)) DrawButton(button, folder);
      DrawArtBars(art, folder);
    } else {
      for (const ButtonArt& button : MadeUpButtons()) DrawButton(button, folder);
      DrawMadeUpBars(folder);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "skin-gallery: %s\n", error.what());
    return 1;
  }
  return 0;
}
