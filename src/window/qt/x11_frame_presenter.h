#pragma once

#include <memory>

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "skin/frame_presenter.h"

// Shows an animated button's frames from the X server's own memory: the
// first time a frame comes, it is laid over `backdrop` (what the window shows
// beneath the button, premultiplied, of the button's size) and sent to the
// server as a pixmap; from then on showing it is a single copy there. A frame
// then costs the launcher one small request instead of a repaint, the upload
// of its pixels and the round trip that waits for the server to have read
// them. Only the button's `own` part (in its coordinates) is copied: what
// covers the rest keeps its pixels. The server holds the pixmaps of one strip
// at a time.
//
// Null when the button's window is not on an X server (another platform).
// Frames it cannot show (a window without an alpha channel, scaled pixels, a
// window not yet mapped) are left to the button's repaint. Main thread only.
std::unique_ptr<skin::FramePresenter> MakeX11FramePresenter(QWidget& button, const QImage& backdrop,
                                                            const QRegion& own);
