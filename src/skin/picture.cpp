/*
 * Stores the new image before notifying, so the handler reads it.
 */
#include "skin/picture.h"

namespace skin {

void Picture::Assign(const PngImage& image) {
  image_ = image;
  if (onChange_) onChange_(*this);
}

}  // namespace skin
