#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "platform/resources.h"
#include "skin/image_button.h"
#include "skin/progress_bar.h"
#include "window/form_description.h"
#include "window/picture_box.h"

// The controls of one launcher form, made from the window description. The
// form owns the widgets (they are its children); this holds the names.
struct MainFormControls {
  TPictureBox* background = nullptr;
  skin::TALProgressBar* file_progress = nullptr;
  skin::TImgBtn* CloseBtn = nullptr;
  skin::TImgBtn* MinBtn = nullptr;
  skin::TImgBtn* InstagramBtn = nullptr;
  skin::TImgBtn* FacebookBtn = nullptr;
  TLabel* downloadStatus = nullptr;
  skin::TImgBtn* StartBtn = nullptr;
  skin::TImgBtn* FullCheckBtn = nullptr;
  TLabel* lblStatus = nullptr;
  skin::TImgBtn* engBtn = nullptr;
  skin::TImgBtn* secondlangBtn = nullptr;
  TLabel* speedStatus = nullptr;
  TLabel* fileProgress = nullptr;
  TLabel* totalProgress = nullptr;
  skin::TImgBtn* WebsiteBtn = nullptr;
  skin::TImgBtn* AccountBtn = nullptr;
  skin::TImgBtn* DiscordBtn = nullptr;
  skin::TImgBtn* YouTubeBtn = nullptr;
  skin::TALProgressBar* total_progress = nullptr;
  QWidget* Panel1 = nullptr;

  // The control list, in design order.
  struct Entry {
    const ControlDescription* description;
    QWidget* widget;
  };
  std::vector<Entry> list;

  // The five labels that take the catalogue's face, in the order it is given.
  std::vector<TLabel*> CatalogueFaceLabels() const;
  // The labels that show the language's words, which run in its direction.
  std::vector<TLabel*> WordLabels() const;
};

// Creates the described controls on the form, with the pictures the window
// description names taken from the resources' "<prefix>_<part>" pictures as
// they are (no writers). A click on a control calls onAction with its action.
MainFormControls BuildMainFormControls(QWidget& form, const platform::ResourceArchive& resources,
                                       const std::function<void(Action)>& onAction);

// Animated buttons that lie on the background picture alone show their
// frames through the X server (x11_frame_presenter.h), over the background's
// pixels beneath them; where an opaque control covers part of a button, that
// part is left to the control. Call once the controls show their pictures.
void PresentFramesOnServer(const MainFormControls& controls);

// A control's Tag, whatever its kind.
int ControlTag(const QWidget& control);
