// Time from process start to the main window's first painted frame, median over several starts.
// Runs on the current X display; the frame counts as painted when the centre pixel of the mapped
// window shows the page colour instead of black.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    auto* attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool mapped = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attrs);
    return mapped;
}

// The program has more top-level windows than its main window, unmapped, which the toolkit names
// after the application too: only a mapped one counts.
bool isMainWindow(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmName, xcb_atom_t utf8) {
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmName, utf8, 0, 64), nullptr);
    bool match = r && std::string(static_cast<char*>(xcb_get_property_value(r)),
                                  xcb_get_property_value_length(r)) == "VELTO CAPTURE";
    free(r);
    return match && viewable(c, w);
}

// The client window whose name is the title, searched one level below the root (frames).
xcb_window_t findWindow(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t name = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    xcb_window_t found = XCB_NONE;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree) && !found; ++i) {
        const xcb_window_t top = xcb_query_tree_children(tree)[i];
        if (isMainWindow(c, top, name, utf8)) found = top;
        auto* sub = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        for (int j = 0; sub && j < xcb_query_tree_children_length(sub) && !found; ++j)
            if (isMainWindow(c, xcb_query_tree_children(sub)[j], name, utf8))
                found = xcb_query_tree_children(sub)[j];
        free(sub);
    }
    free(tree);
    return found;
}

bool painted(xcb_connection_t* c, xcb_window_t w) {
    if (!viewable(c, w)) return false;
    auto* img = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 590, 380, 1, 1, ~0u), nullptr);
    bool nonBlack = false;
    if (img && xcb_get_image_data_length(img) >= 3) {
        const uint8_t* p = xcb_get_image_data(img);
        nonBlack = p[0] || p[1] || p[2];
    }
    free(img);
    return nonBlack;
}

}  // namespace

int main(int argc, char** argv) {
    const int starts = argc > 1 ? std::atoi(argv[1]) : 7;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startup_bench: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<double> times;
    for (int i = 0; i < starts; ++i) {
        QTemporaryDir runtime, data;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("APPDATA", data.path());
        // The window of the previous start must be gone, or it would be taken for the new one.
        while (findWindow(c, root) != XCB_NONE)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto t0 = Clock::now();
        p.start(VELTO_CAPTURE_EXE, {});
        while (Clock::now() - t0 < std::chrono::seconds(20)) {
            const xcb_window_t w = findWindow(c, root);
            if (w && painted(c, w)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        p.kill();
        p.waitForFinished();
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "start-up to first painted frame over %d starts: median %.0f ms, min %.0f ms, max %.0f "
        "ms\n",
        starts, times[times.size() / 2], times.front(), times.back());
    xcb_disconnect(c);
    return 0;
}
