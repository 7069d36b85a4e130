/*
 * Needs a living QGuiApplication; the connection stays Qt's, so callers must not disconnect it.
 */
#include "window/qt/x11_connection.h"

#include <QGuiApplication>

xcb_connection_t* X11Connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}
