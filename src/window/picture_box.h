#pragma once

#include <QWidget>

#include "skin/png_image.h"

// A picture control that sizes itself to its picture and paints it with its
// alpha over whatever lies below.
class TPictureBox : public QWidget {
 public:
  using QWidget::QWidget;

  const skin::PngImage& Picture() const { return picture_; }
  void SetPicture(const skin::PngImage& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  skin::PngImage picture_;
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
