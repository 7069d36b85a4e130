#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/resources.h"
#include "skin/control.h"
#include "skin/image_button.h"
#include "skin/progress_bar.h"
#include "window/form_description.h"
#include "window/label.h"
#include "window/picture_box.h"

// The controls of the interactive window, made from the window description.
// It owns them; a toolkit gives each a view of its own.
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
  skin::Control* Panel1 = nullptr;

  // The control list, in design order.
  struct Entry {
    const ControlDescription* description;
    std::unique_ptr<skin::Control> control;
  };
  std::vector<Entry> list;

  // The five labels that take the catalogue's face, in the order it is given.
  std::vector<TLabel*> CatalogueFaceLabels() const;
  // The labels that show the language's words, which run in its direction.
  std::vector<TLabel*> WordLabels() const;
};

// Creates the described controls, with the pictures the window description
// names taken from the resources' "<prefix>_<part>" pictures as they are (no
// writers). A click on a button calls onAction with its action.
MainFormControls BuildMainFormControls(const platform::ResourceArchive& resources,
                                       const std::function<void(Action)>& onAction);
