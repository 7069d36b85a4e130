#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QPoint>
#include <QWidget>

#include "window/main_form.h"
#include "window/qt/news_panel.h"

class QtLauncher;

// One of the launcher's two windows on Qt: the background window, or the
// interactive one with a widget per control. It shows what its form holds
// and hands presses and moves to it. Main thread only.
class FormWindow final : public QWidget {
 public:
  // The interactive window is owned by the background window.
  FormWindow(TMainForm& form, QtLauncher& launcher, FormWindow* owner);
  ~FormWindow() override;

  // Takes what the form's creation handler made: the background picture
  // and shape, or the shape, the frames on the server and the news panel.
  void ShowForm();

  TMainForm& Form() const { return form_; }
  // The widget that shows a control; null for one the window does not show.
  QWidget* WidgetOf(const skin::Control& control) const;
  NewsPanel* News() const { return news_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void MakeControlWidgets();
  void ShowControls();

  TMainForm& form_;
  QtLauncher& launcher_;
  std::map<const skin::Control*, QWidget*> widgets_;
  std::unique_ptr<NewsPanel> news_;
  // A drag the window system does not take over moves the window by hand.
  std::optional<QPoint> manualDragOffset_;
};
