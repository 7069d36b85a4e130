#include "window/picture_box.h"

#include <QPainter>

void TPictureBox::SetPicture(const skin::PngImage& picture) {
  picture_ = picture;
  if (!picture_.Empty()) resize(picture_.Width(), picture_.Height());
  update();
}

void TPictureBox::paintEvent(QPaintEvent*) {
  if (picture_.Empty()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, picture_.Pixels());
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
