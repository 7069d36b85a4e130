#pragma once

#include <QImage>
#include <QWidget>

#include "skin/png_image.h"

// A picture control that sizes itself to its picture and paints it with its
// alpha over whatever lies below.
class TPictureBox : public QWidget {
 public:
  using QWidget::QWidget;

  void SetPicture(const skin::PngImage& picture);
  // The same with the picture already premultiplied (PremultipliedPixels):
  // the pixels are shared, not copied.
  void SetPremultiplied(const QImage& premultiplied);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Kept premultiplied, the form the painter blends without converting: the
  // window's controls repaint parts of it many times a second.
  QImage premultiplied_;
};

// A label of the window description: transparent, fixed size, with the Tag
// that the status protocol and the drag areas read.
class TLabel : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  void SetAlignment(Qt::Alignment alignment) { alignment_ = alignment; }

 signals:
  void captionChanged(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  int tag_ = 0;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
};
