#pragma once

#include <QTimer>
#include <QWidget>

#include "skin/control.h"
#include "skin/image_button.h"
#include "skin/progress_bar.h"
#include "window/label.h"
#include "window/picture_box.h"

// The Qt widgets that show the form's controls. Each follows its control's
// place, size and visibility, paints what the control holds and hands the
// mouse to it; the behaviour is the control's own.
class ControlWidget : public QWidget, public skin::ControlView {
 public:
  ControlWidget(skin::Control& control, QWidget& parent);
  ~ControlWidget() override;

  void ControlChanged(skin::ControlChange change) override;
  skin::Control& Control() const { return control_; }

 private:
  skin::Control& control_;
};

// A picture control: its premultiplied picture, blended.
class PictureWidget final : public ControlWidget {
 public:
  PictureWidget(TPictureBox& picture, QWidget& parent)
      : ControlWidget(picture, parent), picture_(picture) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TPictureBox& picture_;
};

// An image button: its displayed picture, its animation timer and the mouse.
class ButtonWidget final : public ControlWidget {
 public:
  ButtonWidget(skin::TImgBtn& button, QWidget& parent);

  void ControlChanged(skin::ControlChange change) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  skin::TImgBtn& button_;
  QTimer animTimer_;
};

// A progress bar: its work bitmap.
class BarWidget final : public ControlWidget {
 public:
  BarWidget(skin::TALProgressBar& bar, QWidget& parent) : ControlWidget(bar, parent), bar_(bar) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  skin::TALProgressBar& bar_;
};

// A label: its shown text in its font, colour, alignment and direction.
class LabelWidget final : public ControlWidget {
 public:
  LabelWidget(TLabel& label, QWidget& parent) : ControlWidget(label, parent), label_(label) {}

  // The label's font as Qt takes it.
  QFont LabelFont() const;
  // What the label draws, measured in its font.
  std::u16string ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TLabel& label_;
};
