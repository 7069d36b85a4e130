#include "window/picture_box.h"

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

void TLabel::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
  emit captionChanged(caption_);
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), static_cast<int>(alignment_) | Qt::TextSingleLine, caption_);
}
