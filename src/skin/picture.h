#pragma once

#include <functional>

#include "skin/png_image.h"

namespace skin {

// A picture that tells its owner when it changes: holds one PNG image or
// nothing. A button keeps one per state and recuts that state's frames
// whenever the picture is replaced, whoever replaces it.
class Picture {
 public:
  // Called after every change, with the picture that changed.
  using ChangeHandler = std::function<void(const Picture& sender)>;

  Picture() = default;
  // The sender's identity tells the owner which state changed: not copyable.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool Empty() const { return image_.Empty(); }
  int Width() const { return image_.Width(); }
  int Height() const { return image_.Height(); }
  const PngImage& Image() const { return image_; }

  // Copies the image in (an empty one empties the picture), then notifies.
  void Assign(const PngImage& image);
  void Assign(const Picture& other) { Assign(other.Image()); }

  void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

 private:
  PngImage image_;
  ChangeHandler onChange_;
};

}  // namespace skin
