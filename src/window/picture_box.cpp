#include "window/picture_box.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "window/background_layer.h"

void TPictureBox::SetPicture(const skin::PngImage& picture) {
  SetPremultiplied(picture.Empty() ? QImage() : PremultipliedPixels(picture));
}

void TPictureBox::SetPremultiplied(const QImage& premultiplied) {
  premultiplied_ = premultiplied;
  if (!premultiplied_.isNull()) resize(premultiplied_.size());
  update();
}

void TPictureBox::paintEvent(QPaintEvent* event) {
  if (premultiplied_.isNull()) return;
  QPainter painter(this);
  const QRect area = event->rect();
  painter.drawImage(area, premultiplied_, area);
}

void TLabel::SetCaption(const QString& caption, qsizetype pathLength) {
  pathLength = std::clamp<qsizetype>(pathLength, 0, caption.size());
  if (caption == caption_ && pathLength == pathLength_) return;
  const bool changed = caption != caption_;
  caption_ = caption;
  pathLength_ = pathLength;
  update();
  if (changed) emit captionChanged(caption_);
}

QString TLabel::ShownText() const {
  const QFontMetrics metrics = fontMetrics();
  if (pathLength_ == 0) return metrics.elidedText(caption_, Qt::ElideRight, width());
  const QString sentence = caption_.first(caption_.size() - pathLength_);
  QString path = caption_.last(pathLength_);
  path.replace(u'\\', u'/');
  const int room = width() - metrics.horizontalAdvance(sentence);
  // Left-to-right isolate ... pop directional isolate.
  return sentence + QChar(0x2066) + metrics.elidedText(path, Qt::ElideMiddle, std::max(room, 0)) +
         QChar(0x2069);
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  // Right-to-left text starts at the right and mirrors the alignment.
  painter.setLayoutDirection(layoutDirection());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), static_cast<int>(alignment_) | Qt::TextSingleLine, ShownText());
}
