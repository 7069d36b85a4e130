#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The groups of pictures skin-art paints. Each function returns finished
// pixels; main.cpp decides the file names.
namespace skin_art {

// The window: 1000 x 720, per-pixel alpha, everything outside the panel clear.
QImage PaintBackground();
// The painted scene in the top-left window of the panel.
QImage PaintLandscape(QSize size);

enum class Language { English, Arabic };

// The Start and Full check buttons: disabled still, normal (also pressed)
// and hover pictures; the Start button's normal and hover pictures are
// frame strips of kStartFrames frames.
struct LauncherButton {
  QImage disabled, normal, hover;
};
inline constexpr int kStartFrames = 48;
inline constexpr QSize kStartSize(293, 85);
inline constexpr QSize kFullCheckSize(152, 23);
LauncherButton PaintStartButton(Language language);
LauncherButton PaintFullCheckButton(Language language);

// The still buttons of the window description.
struct StatePictures {
  QImage up, over, down, disabled;
};
StatePictures PaintCloseButton();
StatePictures PaintMinimizeButton();
// The link buttons share one size and one caption size: the largest at which
// every caption fits.
inline constexpr QSize kLinkSize(56, 24);
int LinkCaptionPixels(const QStringList& captions, QSize size);
StatePictures PaintLinkButton(const QString& caption, QSize size, int captionPixels);
StatePictures PaintLanguageButton(const QString& caption);

// Progress bar layers; the file bar has no decoration.
struct BarPictures {
  QImage background, bar, peak, decoration;
};
BarPictures PaintFileBar();
BarPictures PaintTotalBar();

// The launcher's icon, 256 x 256.
QImage PaintIcon();

}  // namespace skin_art
