/*
 * Shapes a window in one of two ways, depending on whether a compositor runs on its X11 screen.
 * ShapeAlphaWindow finds the screen, asks who owns that screen's compositor selection and then
 * either sets the drawing mask and the input shape separately or uses one mask for both. Each
 * query waits for the server's reply, and a failed one counts as no compositor, which leads to the
 * single mask.
 */
#include "window/qt/input_shape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <string>
#include <vector>

#include "window/qt/x11_connection.h"

namespace {

// The number of the screen whose root the window lives under, or -1.
int ScreenOf(xcb_connection_t* connection, xcb_window_t window) {
  // The reply names the root window; its position among the connection's screens is the screen
  // number.
  const auto geometry =
      OwnedReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  if (!geometry) return -1;
  int number = 0;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
       xcb_screen_next(&it), ++number) {
    if (it.data->root == geometry->root) return number;
  }
  return -1;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen>.
bool CompositorRunning(xcb_connection_t* connection, xcb_window_t window) {
  const int screen = ScreenOf(connection, window);
  if (screen < 0) return false;
  // Screen 0 gives _NET_WM_CM_S0.
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  // The argument 1 asks for an existing atom without creating it. If the name was never
  // registered, nobody can own the selection.
  const auto atom = OwnedReply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const auto owner = OwnedReply(xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

void SetInputShape(xcb_connection_t* connection, xcb_window_t window, const QRegion& input) {
  std::vector<xcb_rectangle_t> rectangles;
  rectangles.reserve(static_cast<std::size_t>(input.rectCount()));
  for (const QRect& rect : input) {
    rectangles.push_back({static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                          static_cast<std::uint16_t>(rect.width()),
                          static_cast<std::uint16_t>(rect.height())});
  }
  // SET replaces the earlier input shape instead of adding to it. An empty region sends zero
  // rectangles, and the window then takes no pointer input.
  xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                       window, 0, 0, static_cast<std::uint32_t>(rectangles.size()),
                       rectangles.data());
  // xcb buffers requests, so the shape is pushed out now rather than with some later request.
  xcb_flush(connection);
}

}  // namespace

void ShapeAlphaWindow(QWidget& window, const QRegion& input, const QRegion& drawn) {
  xcb_connection_t* connection = X11Connection();
  if (connection && window.testAttribute(Qt::WA_TranslucentBackground)) {
    // winId creates the native window if there is none yet, so the id is valid before the window
    // is first shown.
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (CompositorRunning(connection, id)) {
      window.setMask(drawn);
      SetInputShape(connection, id, input);
      return;
    }
  }
  window.setMask(input);
}
