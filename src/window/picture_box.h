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
  const QImage& Premultiplied() const { return premultiplied_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Kept premultiplied, the form the painter blends without converting: the
  // window's controls repaint parts of it many times a second.
  QImage premultiplied_;
};

// A label of the window description: transparent, fixed size, with the Tag
// that the status protocol and the drag areas read. Its text runs in the
// label's layout direction (a right-to-left language mirrors the alignment
// too, unless it is absolute); a text wider than the label is shortened with
// "…".
class TLabel : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  const QString& Caption() const { return caption_; }
  // The caption's last pathLength characters are a file path as the manifest
  // writes it: shown with "/" between folders, kept left-to-right inside a
  // right-to-left sentence, and shortened in the middle when it does not fit.
  void SetCaption(const QString& caption, qsizetype pathLength = 0);
  // What the label draws: the caption as described above, at its width.
  QString ShownText() const;
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  void SetAlignment(Qt::Alignment alignment) { alignment_ = alignment; }

 signals:
  void captionChanged(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  qsizetype pathLength_ = 0;
  int tag_ = 0;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
};
