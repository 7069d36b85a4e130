#include "window/qt/x11_frame_presenter.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include <QPainter>

#include "window/qt/qt_pixels.h"
#include "window/qt/x11_connection.h"

namespace {

constexpr std::uint8_t kAlphaDepth = 32;

// Whether the server takes a depth-32 image in the layout of a premultiplied
// QImage in this process's memory: 32 bits a pixel, rows padded to 32 bits,
// bytes in this machine's order.
bool TakesPremultipliedPixels(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const auto order = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != order) return false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
    if (it.data->depth == kAlphaDepth)
      return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
  }
  return false;
}

class X11FramePresenter final : public skin::FramePresenter {
 public:
  X11FramePresenter(QWidget& button, QImage backdrop, QRegion own, xcb_connection_t* connection)
      : button_(button),
        backdrop_(std::move(backdrop)),
        own_(std::move(own)),
        connection_(connection) {}

  ~X11FramePresenter() override {
    Release();
    xcb_flush(connection_);
  }

  X11FramePresenter(const X11FramePresenter&) = delete;
  X11FramePresenter& operator=(const X11FramePresenter&) = delete;

  bool Show(std::uint64_t strip, std::uint32_t index, const skin::PngImage& frame) override {
    const QWidget* top = button_.window();
    if (!button_.isVisible() || top->devicePixelRatio() != 1 ||
        QSize(frame.Width(), frame.Height()) != backdrop_.size() || !Bind(top->internalWinId())) {
      return false;
    }
    if (strip != strip_) {
      Forget();
      strip_ = strip;
    }
    if (index >= pixmaps_.size()) pixmaps_.resize(index + 1, 0);
    if (pixmaps_[index] == 0) pixmaps_[index] = Upload(frame);
    const QPoint at = button_.mapTo(top, QPoint(0, 0));
    xcb_copy_area(connection_, pixmaps_[index], window_, gc_, 0, 0,
                  static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()),
                  static_cast<std::uint16_t>(backdrop_.width()),
                  static_cast<std::uint16_t>(backdrop_.height()));
    xcb_flush(connection_);
    return true;
  }

 private:
  // Takes the window the frames go to: a window with an alpha channel on a
  // server that takes this process's pixels as they are. False when the
  // frames cannot go there; a window is looked at once.
  bool Bind(WId id) {
    const auto window = static_cast<xcb_window_t>(id);
    if (window == 0) return false;
    if (window == window_) return usable_;
    Release();
    window_ = window;
    usable_ = false;
    if (!TakesPremultipliedPixels(connection_)) return false;
    const auto geometry = OwnedReply(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry || geometry->depth != kAlphaDepth) return false;
    // A copy that meets a covered part of the window asks for no expose
    // events: the frame after it comes soon enough.
    const std::uint32_t noExposures = 0;
    uploadGc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, uploadGc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    std::vector<xcb_rectangle_t> clip;
    for (const QRect& rect : own_.translated(button_.mapTo(button_.window(), QPoint(0, 0)))) {
      clip.push_back({static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                      static_cast<std::uint16_t>(rect.width()),
                      static_cast<std::uint16_t>(rect.height())});
    }
    xcb_set_clip_rectangles(connection_, XCB_CLIP_ORDERING_UNSORTED, gc_, 0, 0,
                            static_cast<std::uint32_t>(clip.size()), clip.data());
    usable_ = true;
    return true;
  }

  // The frame laid over the backdrop, as the window would have painted the
  // button, in a pixmap of the server's.
  xcb_pixmap_t Upload(const skin::PngImage& frame) {
    QImage composed = backdrop_.copy();
    {
      QPainter painter(&composed);
      painter.drawImage(0, 0, QtImageOf(frame.Pixels()));
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    const auto width = static_cast<std::uint16_t>(composed.width());
    xcb_create_pixmap(connection_, kAlphaDepth, pixmap, window_, width,
                      static_cast<std::uint16_t>(composed.height()));
    // A request may carry only so many bytes: the rows go in bands.
    const std::uint32_t most = xcb_get_maximum_request_length(connection_) * 4 - 32;
    const auto stride = static_cast<std::uint32_t>(composed.bytesPerLine());
    const int band = static_cast<int>(std::max<std::uint32_t>(1, most / stride));
    for (int top = 0; top < composed.height(); top += band) {
      const int rows = std::min(band, composed.height() - top);
      xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, uploadGc_, width,
                    static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0,
                    kAlphaDepth, stride * static_cast<std::uint32_t>(rows),
                    composed.constScanLine(top));
    }
    return pixmap;
  }

  void Forget() {
    for (const xcb_pixmap_t pixmap : pixmaps_) {
      if (pixmap != 0) xcb_free_pixmap(connection_, pixmap);
    }
    pixmaps_.clear();
  }

  void Release() {
    Forget();
    for (xcb_gcontext_t* gc : {&gc_, &uploadGc_}) {
      if (*gc != 0) xcb_free_gc(connection_, *gc);
      *gc = 0;
    }
  }

  QWidget& button_;
  const QImage backdrop_;
  const QRegion own_;
  xcb_connection_t* const connection_;
  xcb_window_t window_ = 0;      // the window last looked at
  bool usable_ = false;          // whether frames can go to it
  xcb_gcontext_t gc_ = 0;        // copies frames to the button's own part
  xcb_gcontext_t uploadGc_ = 0;  // writes whole frames into pixmaps
  std::uint64_t strip_ = 0;
  std::vector<xcb_pixmap_t> pixmaps_;  // by frame index; 0 where not yet sent
};

}  // namespace

std::unique_ptr<skin::FramePresenter> MakeX11FramePresenter(QWidget& button, const QImage& backdrop,
                                                            const QRegion& own) {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return nullptr;
  return std::make_unique<X11FramePresenter>(
      button, backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied), own, connection);
}
