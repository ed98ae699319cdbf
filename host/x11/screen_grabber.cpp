#include "host/x11/screen_grabber.h"

#include <algorithm>
#include <cstring>

#include <xcb/shm.h>

#include "host/fresh_pages.h"
#include "host/x11/shm_segment.h"
#include "host/x11/xcb_display.h"

namespace velto::host {

namespace {

// Rows fetched per plain GetImage request, so the fallback never holds a whole extra frame.
constexpr size_t kBandBytes = 4u << 20;
// Rows the server writes into one half of the shared segment per request. The segment holds two
// such bands, so the server fills one while the other is copied out, and a 4K screen passes
// through 1 MB kept for the program's life instead of a segment of its whole size (33 MB).
// Smaller bands cost more requests: at a quarter of this size a 1080p grab takes longer.
constexpr size_t kSharedBandBytes = 512u << 10;

bool serverHasShm(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present) return false;
    XcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    return version != nullptr;
}

void fillBlack(uint8_t* out, size_t count) {
    std::memset(out, 0, count * 4);
    makeOpaque(out, count);
}

void fillBlackRows(uint8_t* out, int32_t w, int32_t rows, size_t stride) {
    for (int32_t r = 0; r < rows; ++r) fillBlack(out + r * stride, size_t(w));
}

}  // namespace

ScreenGrabber::ScreenGrabber(const XcbDisplay& display, Transport transport) : display_(display) {
    if (!display_.ok()) return;
    layout_ = layoutFor(rootPixelFormat(xcb_get_setup(display_.connection()), display_.screen()));
    if (transport == Transport::SharedMemory && serverHasShm(display_.connection())) {
        shm_ = std::make_unique<ShmSegment>(display_.connection());
    }
}

ScreenGrabber::~ScreenGrabber() = default;

QByteArray ScreenGrabber::grab(const DesktopRect& rect) {
    if (rect.empty()) return {};
    const qsizetype size = qsizetype(rect.w) * rect.h * 4;
    if (last_.size() != size || !last_.isDetached()) {
        last_ = QByteArray();  // not kept alive beside a new one
        last_ = QByteArray(size, Qt::Uninitialized);
        prefaultPages(last_.data(), size_t(size));
    }
    grabInto(rect, reinterpret_cast<uint8_t*>(last_.data()));
    return last_;
}

std::shared_ptr<const QByteArray> ScreenGrabber::handOut(QByteArray grab) {
    return {new QByteArray(std::move(grab)), [](const QByteArray* held) {
                // Offered only while last_ still shares it: no grab writes into it meanwhile, and
                // one alone here is about to be freed. A grab into it writes every byte; the
                // pages are not written through this pointer.
                if (!held->isDetached())
                    offerPages(const_cast<char*>(held->constData()), size_t(held->size()));
                delete held;
            }};
}

bool ScreenGrabber::grabInto(const DesktopRect& rect, uint8_t* out) {
    if (rect.empty()) return false;
    const xcb_screen_t* screen = display_.screen();
    const DesktopRect part =
        screen ? rect.intersected({0, 0, screen->width_in_pixels, screen->height_in_pixels})
               : DesktopRect{};
    if (!layout_ || part.empty()) {
        fillBlack(out, size_t(rect.w) * size_t(rect.h));
        return false;
    }
    if (part != rect) fillBlack(out, size_t(rect.w) * size_t(rect.h));
    const size_t stride = size_t(rect.w) * 4;
    uint8_t* origin = out + size_t(part.y - rect.y) * stride + size_t(part.x - rect.x) * 4;
    return grabPart(part, origin, stride);
}

bool ScreenGrabber::grabPart(const DesktopRect& part, uint8_t* out, size_t stride) {
    if (shm_) {
        if (grabShared(part, out, stride)) return true;
        // A server that cannot reach our memory (another host or IPC namespace) never will.
        shm_.reset();
    }
    return grabPlain(part, out, stride);
}

bool ScreenGrabber::grabShared(const DesktopRect& part, uint8_t* out, size_t stride) {
    xcb_connection_t* c = display_.connection();
    const size_t rowBytes = size_t(part.w) * 4;
    const int32_t band = int32_t(std::max<size_t>(1, kSharedBandBytes / rowBytes));
    const size_t half = rowBytes * size_t(std::min(band, part.h));
    if (!shm_->reserve(2 * half)) return false;
    const auto request = [&](int32_t row) {
        const int32_t rows = std::min(band, part.h - row);
        const auto offset = uint32_t(size_t(row / band % 2) * half);
        return xcb_shm_get_image(c, display_.root(), int16_t(part.x), int16_t(part.y + row),
                                 uint16_t(part.w), uint16_t(rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                 shm_->id(), offset);
    };
    // The next band is asked for before this one is copied out of the other half; it is only
    // written over once the copy is done, by the request the following turn sends.
    auto next = request(0);
    for (int32_t row = 0; row < part.h; row += band) {
        const auto cookie = next;
        const int32_t rows = std::min(band, part.h - row);
        const bool more = row + band < part.h;
        if (more) next = request(row + band);
        XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(c, cookie, nullptr));
        if (!reply || reply->size < rowBytes * size_t(rows)) {
            if (more) xcb_discard_reply(c, next.sequence);
            return false;
        }
        copyRows(shm_->data() + size_t(row / band % 2) * half, part.w, rows,
                 out + size_t(row) * stride, stride);
    }
    return true;
}

bool ScreenGrabber::grabPlain(const DesktopRect& part, uint8_t* out, size_t stride) {
    xcb_connection_t* c = display_.connection();
    const size_t rowBytes = size_t(part.w) * 4;
    const int32_t band = int32_t(std::max<size_t>(1, kBandBytes / rowBytes));
    for (int32_t row = 0; row < part.h; row += band) {
        const int32_t rows = std::min(band, part.h - row);
        const auto cookie =
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, display_.root(), int16_t(part.x),
                          int16_t(part.y + row), uint16_t(part.w), uint16_t(rows), ~0u);
        XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, nullptr));
        uint8_t* dst = out + size_t(row) * stride;
        if (!reply || size_t(xcb_get_image_data_length(reply.get())) < rowBytes * size_t(rows)) {
            fillBlackRows(dst, part.w, part.h - row, stride);
            return false;
        }
        copyRows(xcb_get_image_data(reply.get()), part.w, rows, dst, stride);
    }
    return true;
}

void ScreenGrabber::copyRows(const uint8_t* src, int32_t w, int32_t rows, uint8_t* out,
                             size_t stride) const {
    const size_t rowBytes = size_t(w) * 4;
    if (stride == rowBytes) {
        copyOpaque(src, out, rowBytes / 4 * size_t(rows), *layout_);
        return;
    }
    for (int32_t r = 0; r < rows; ++r) {
        copyOpaque(src + r * rowBytes, out + r * stride, size_t(w), *layout_);
    }
}

}  // namespace velto::host
