#pragma once

#include <QDir>
#include <QImage>

namespace skin_art {

// The window as the launcher shows it, composed from the pictures written
// to `folder`: every control at its place, the bar at 62 %, sample texts in
// the labels, the Start button halfway through its animation, all over a
// desktop-like backdrop so the translucent edges show.
QImage ComposePreview(const QDir& folder);

}  // namespace skin_art
