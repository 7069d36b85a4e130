// The Start button (an animated strip: a slow ember pulse with a glint
// crossing the gold rim) and the Full check button, in both languages.
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>
#include <vector>

#include "art_common.h"
#include "frame_strip.h"
#include "skin_art.h"

namespace skin_art {
namespace {

using namespace palette;

// There is no pressed look, because the normal picture serves that state too; the three looks fill
// the three pictures of a LauncherButton.
enum class Look { Disabled, Normal, Hover };

// The total bar is painted over the Start button's left end, so the
// button's body starts right of it and everything left of kStartClearWidth
// stays fully transparent.
constexpr int kStartClearWidth = 36;

// Runs clockwise from the left point. `tip` is how far each point reaches in from its side, so the
// box must be wider than twice `tip` to keep flat top and bottom edges.
QPainterPath Hexagon(const QRectF& box, qreal tip) {
  QPainterPath path;
  const qreal mid = box.center().y();
  path.moveTo(box.left(), mid);
  path.lineTo(box.left() + tip, box.top());
  path.lineTo(box.right() - tip, box.top());
  path.lineTo(box.right(), mid);
  path.lineTo(box.right() - tip, box.bottom());
  path.lineTo(box.left() + tip, box.bottom());
  path.closeSubpath();
  return path;
}

// A straight-line blend of each channel, alpha included: t = 0 gives `a`, t = 1 gives `b`. Callers
// keep t within 0..1 so the channels stay in the range QColor expects. Red going from 120 to 255
// at t = 0.5 lands halfway, at about 187.
QColor Mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(
      a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
      a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// The shape's coverage as white with soft edges, ready for Filled and Blurred to turn into a halo
// with the same outline.
QImage Mask(QSize size, const QPainterPath& shape) {
  QImage mask = NewCanvas(size.width(), size.height());
  QPainter painter(&mask);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(shape, Qt::white);
  return mask;
}

// `top` and `bottom` are y positions on the canvas, not offsets into the shape. The switch has no
// default, so a new Look needs its own stops here: a Qt gradient without stops runs from black to
// white.
QLinearGradient BodyFill(Look look, qreal top, qreal bottom) {
  QLinearGradient fill(0, top, 0, bottom);
  switch (look) {
    case Look::Disabled:
      fill.setColorAt(0, QColor(74, 68, 62));
      fill.setColorAt(0.5, QColor(46, 42, 39));
      fill.setColorAt(1, QColor(26, 24, 22));
      break;
    case Look::Normal:
      fill.setColorAt(0, QColor(150, 58, 22));
      fill.setColorAt(0.48, QColor(96, 28, 10));
      fill.setColorAt(1, QColor(40, 10, 5));
      break;
    case Look::Hover:
      fill.setColorAt(0, QColor(196, 86, 32));
      fill.setColorAt(0.48, QColor(130, 40, 14));
      fill.setColorAt(1, QColor(56, 14, 6));
      break;
  }
  return fill;
}

// Hovering brightens just the top stop; the lower two stay bronze, so the rim still reads as lit
// from above.
QLinearGradient RimFill(Look look, const QRectF& box) {
  QLinearGradient rim(box.topLeft(), box.bottomLeft());
  if (look == Look::Disabled) {
    rim.setColorAt(0, QColor(140, 132, 122));
    rim.setColorAt(1, QColor(60, 56, 52));
  } else {
    rim.setColorAt(0, look == Look::Hover ? kGoldPale : kGold);
    rim.setColorAt(0.5, kBronze);
    rim.setColorAt(1, kBronzeDark);
  }
  return rim;
}

// The box decides where the colours run, so callers pass one shrunk towards the letters' height.
// Above and below it the end colours simply continue, which is Qt's default spread.
QLinearGradient LetterFill(Look look, const QRectF& box) {
  QLinearGradient fill(0, box.top(), 0, box.bottom());
  if (look == Look::Disabled) {
    fill.setColorAt(0, QColor(150, 142, 132));
    fill.setColorAt(1, QColor(92, 86, 80));
  } else {
    fill.setColorAt(0, QColor(255, 250, 230));
    fill.setColorAt(0.5, look == Look::Hover ? kGoldPale : kGold);
    fill.setColorAt(1, QColor(196, 142, 70));
  }
  return fill;
}

QString StartWord(Language language) {
  return language == Language::English ? QStringLiteral("PLAY") : QStringLiteral(u"ابدأ");
}

QString FullCheckWords(Language language) {
  return language == Language::English ? QStringLiteral("FULL CHECK") : QStringLiteral(u"فحص كامل");
}

// Arabic returns before the letter spacing is set, because its letters join and extra space would
// pull the joins apart.
QFont WordFont(Language language, qreal englishSize, qreal arabicSize, qreal spacing) {
  if (language == Language::Arabic) return ArabicFont(arabicSize);
  QFont font = TitleFont(englishSize);
  font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  return font;
}

// One frame of the Start button; `phase` runs 0..1 over the animation.
QImage StartFrame(Language language, Look look, qreal phase) {
  // With a width of 293 this spans x 40 to 291 and y 8 to 77 of the 85 rows. The margins leave
  // room for the halo, and the left edge keeps 4 pixels clear of kStartClearWidth.
  const QRectF box(kStartClearWidth + 4, 8, kStartSize.width() - kStartClearWidth - 6, 69);
  const QPainterPath body = Hexagon(box, 22);
  // A cosine makes the pulse 0 at phase 0, 1 at 0.5 and 0 again at 1, so the last frame runs into
  // the first without a jump.
  const qreal pulse =
      look == Look::Disabled ? 0 : 0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase);

  QImage frame = NewCanvas(kStartSize.width(), kStartSize.height());
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::Antialiasing);
  // The halo keeps one alpha in every frame (a strip has only frame 0's
  // alpha); only its colour pulses.
  const QColor haloColour = look == Look::Disabled
                                ? QColor(0, 0, 0)
                                : Mix(QColor(120, 30, 8), QColor(255, 140, 50), pulse);
  painter.setOpacity(look == Look::Disabled ? 0.6 : 0.8);
  // The halo goes down before the body, which is opaque and covers its middle; only the light
  // around the outline remains visible.
  painter.drawImage(0, 0, Blurred(Filled(Mask(kStartSize, body), haloColour), 4));
  painter.setOpacity(1);

  painter.fillPath(body, BodyFill(look, box.top(), box.bottom()));
  // The clip, opacity and blend modes set from here on must end at the matching restore. Left
  // active, the clip would cut off the outer half of the rim stroke.
  painter.save();
  painter.setClipPath(body);
  // Overlay works from the colour already there, darkening dark parts and lightening light ones,
  // so the noise roughens the gradient instead of covering it.
  painter.setCompositionMode(QPainter::CompositionMode_Overlay);
  painter.setOpacity(0.3);
  painter.drawImage(0, 0, CloudNoise(kStartSize.width(), kStartSize.height(), 40, 0x5eed0200));
  painter.setOpacity(1);
  // Screen can only lighten, which suits the ember core and the glint. The disabled look skips
  // both and keeps its flat grey.
  painter.setCompositionMode(QPainter::CompositionMode_Screen);
  if (look != Look::Disabled) {
    // The ember core stays still: only the letters' glow, the halo and the
    // glint move, so the strip's difference blocks stay mostly zeros.
    QRadialGradient core(box.center(), box.width() * 0.5);
    const int strength = look == Look::Hover ? 150 : 105;
    core.setColorAt(0, QColor(255, 140, 60, strength));
    core.setColorAt(1, QColor(255, 90, 30, 0));
    painter.save();
    // Squashes the round gradient into an ellipse about the box's centre: its radius is 125.5
    // across but about 56 down. Without the second translate the scaling would work from the
    // canvas corner and move the glow away from the centre.
    painter.translate(box.center());
    painter.scale(1, 0.45);
    painter.translate(-box.center());
    // The rectangle is squashed along with the gradient, so it starts 60 taller on each side: 189
    // * 0.45 is about 85, enough for the 69 rows of the body. The plain box would cover only 31 of
    // them.
    painter.fillRect(box.adjusted(-20, -60, 20, 60), core);
    painter.restore();
    // A glint sweeps across once per cycle.
    const qreal x = box.left() - 60 + phase * (box.width() + 120);
    // A gradient along a slanted axis gives a slanted band.
    QLinearGradient glint(QPointF(x - 18, box.bottom()), QPointF(x + 18, box.top()));
    // Both ends have zero alpha, and the gradient carries its end colours on beyond them, so
    // filling the whole box lights nothing but the band.
    glint.setColorAt(0, QColor(255, 230, 180, 0));
    glint.setColorAt(0.5, QColor(255, 230, 180, look == Look::Hover ? 60 : 40));
    glint.setColorAt(1, QColor(255, 230, 180, 0));
    painter.fillRect(box, glint);
  }
  // Gloss over the upper half.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // The gradient reaches zero alpha at the box's centre line, so the fill below leaves the lower
  // half as it was.
  QLinearGradient gloss(0, box.top(), 0, box.center().y());
  gloss.setColorAt(0, QColor(255, 240, 220, look == Look::Disabled ? 30 : 55));
  gloss.setColorAt(1, QColor(255, 240, 220, 0));
  painter.fillRect(box, gloss);
  painter.restore();

  // The stroke is centred on the outline, so 1.2 of its 2.4 pixels fall outside the body and cover
  // its edge. The dark and light lines that follow lie inside it and form a groove.
  painter.strokePath(body, QPen(QBrush(RimFill(look, box)), 2.4));
  const QRectF inner = box.adjusted(6, 5, -6, -5);
  painter.strokePath(Hexagon(inner, 19), QPen(QColor(20, 8, 4, 170), 1.2));
  painter.strokePath(Hexagon(inner.adjusted(1.4, 1.4, -1.4, -1.4), 18.2),
                     QPen(QColor(255, 210, 140, look == Look::Disabled ? 40 : 90), 0.8));
  // An image accepts one active painter at a time, so this one lets go of the frame before
  // DrawLettering gets it. It is opened again below for the clearing.
  painter.end();

  const QFont font = WordFont(language, 38, 33, 5);
  const QRectF words = box.adjusted(0, language == Language::English ? 3 : -2, 0, 0);
  // For the live looks the glow swings between 0.45 and 0.95 in step with the halo, so the letters
  // never lose it entirely.
  const qreal glow = look == Look::Disabled ? 0 : 0.45 + 0.5 * pulse;
  DrawLettering(frame, TextMask(kStartSize, StartWord(language), font, words),
                LetterFill(look, box.adjusted(0, 14, 0, -14)), kEmber, glow);

  // Keep the strip of the button under the total bar clear.
  painter.begin(&frame);
  // Clear wipes alpha as well as colour, where painting a transparent colour normally would change
  // nothing. It comes last so that any halo or letter glow spilling to the left is removed too.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.fillRect(QRect(0, 0, kStartClearWidth, kStartSize.height()), Qt::transparent);
  return frame;
}

// The phase runs from 0 to 47/48 and never reaches 1, which would show the same pulse as frame 0
// twice in a row when the strip loops.
QImage StartStrip(Language language, Look look) {
  std::vector<QImage> frames;
  frames.reserve(kStartFrames);
  for (int k = 0; k < kStartFrames; ++k)
    frames.push_back(StartFrame(language, look, static_cast<qreal>(k) / kStartFrames));
  return EncodeFrameStrip(frames);
}

// The disabled and normal looks share the same body here; only the rim and the letters tell them
// apart. Hovering adds a warmer body, an inner glow and glowing letters.
QImage FullCheckPicture(Language language, Look look) {
  const QRectF box(1, 1.5, kFullCheckSize.width() - 2, kFullCheckSize.height() - 3);
  const QPainterPath body = Hexagon(box, 9);
  QImage picture = NewCanvas(kFullCheckSize.width(), kFullCheckSize.height());
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, box.top(), 0, box.bottom());
  fill.setColorAt(0, look == Look::Hover ? QColor(92, 52, 28) : QColor(58, 48, 40));
  fill.setColorAt(1, look == Look::Hover ? QColor(36, 16, 8) : QColor(20, 16, 14));
  painter.fillPath(body, fill);
  if (look == Look::Hover) {
    QRadialGradient glow(box.center(), box.width() * 0.5);
    glow.setColorAt(0, QColor(255, 130, 50, 90));
    glow.setColorAt(1, QColor(255, 130, 50, 0));
    painter.save();
    painter.setClipPath(body);
    painter.translate(box.center());
    // The same squashing as on the Start button: a radius of 75 becomes about 19 down, and the
    // rectangle grown by 50 on each side shrinks to 30 rows, still more than the body's 20.
    painter.scale(1, 0.25);
    painter.translate(-box.center());
    painter.fillRect(box.adjusted(0, -50, 0, 50), glow);
    painter.restore();
  }
  painter.strokePath(body, QPen(QBrush(RimFill(look, box)), 1.3));
  painter.end();
  const QFont font = WordFont(language, 14, 12, 1.6);
  DrawLettering(picture,
                TextMask(kFullCheckSize, FullCheckWords(language), font,
                         box.adjusted(0, language == Language::English ? 1 : 0, 0, 0)),
                LetterFill(look, box.adjusted(0, 4, 0, -4)), kEmber, look == Look::Hover ? 0.5 : 0);
  return picture;
}

}  // namespace

// The values follow the field order of LauncherButton. The disabled picture is a single frame of
// 85 rows, while the other two are strips; the strip's frame height therefore can't be read from
// the strip alone.
LauncherButton PaintStartButton(Language language) {
  return {StartFrame(language, Look::Disabled, 0), StartStrip(language, Look::Normal),
          StartStrip(language, Look::Hover)};
}

LauncherButton PaintFullCheckButton(Language language) {
  return {FullCheckPicture(language, Look::Disabled), FullCheckPicture(language, Look::Normal),
          FullCheckPicture(language, Look::Hover)};
}

}  // namespace skin_art
