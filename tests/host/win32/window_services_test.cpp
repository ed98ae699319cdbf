// The main window's shapes, the hotkeys, the frame window and the window-level start-up pieces on
// real windows under Wine.
#include "check.h"
#include "test_support.h"

#include "frame_window.h"
#include "hotkey_registry.h"
#include "main_window_shaper.h"
#include "saved_window_state.h"
#include "title_bar_theme.h"
#include "window_focus.h"
#include "window_messages.h"

#include <thread>

#include <windows.h>

namespace velto::host::win32 {
namespace {

constexpr DWORD kNormalStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

// The style without WS_CLIPSIBLINGS, which the system adds to every top-level window.
LONG_PTR styleOf(HWND w) {
    return GetWindowLongPtrW(w, GWL_STYLE) & ~LONG_PTR(WS_CLIPSIBLINGS);
}

RECT windowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The restored rectangle, which stays the same while the window is minimised or maximised. The
// call needs the length field set. For ordinary top-level windows the result is in workspace
// coordinates, which equal screen coordinates only while the work area starts at the screen's
// origin.
RECT normalPosition(HWND w) {
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    GetWindowPlacement(w, &p);
    return p.rcNormalPosition;
}

// The second cover must not save the already covered shape over the first one: otherwise uncover
// would bring back a borderless popup instead of the rectangle and style read here at the start.
TEST_CASE("Shapes: cover twice then uncover brings back the window from before the first cover") {
    const test::TestWindow window({100, 100, 600, 450}, RGB(90, 90, 90), kNormalStyle);
    test::pumpMessages(100);
    const RECT before = normalPosition(window.get());
    const LONG_PTR styleBefore = styleOf(window.get());
    MainWindowShaper shaper(window.get());

    shaper.cover({0, 0, 800, 600}, true);
    test::pumpMessages(100);
    CHECK(shaper.covering());
    CHECK(GetForegroundWindow() == window.get());
    CHECK(sameRect(windowRect(window.get()), {0, 0, 800, 600}));
    CHECK_EQ(styleOf(window.get()), LONG_PTR(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
    CHECK(GetWindowLongPtrW(window.get(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    shaper.cover({50, 60, 300, 80}, false);
    test::pumpMessages(100);
    // cover takes a position and a size, while RECT holds edges: 50 + 300 = 350 and 60 + 80 = 140.
    CHECK(sameRect(windowRect(window.get()), {50, 60, 350, 140}));

    shaper.uncover(true);
    test::pumpMessages(100);
    CHECK(!shaper.covering());
    CHECK(IsWindowVisible(window.get()));
    CHECK(sameRect(normalPosition(window.get()), before));
    // Compares a screen rectangle with a workspace one, so it relies on a work area that begins at
    // (0, 0).
    CHECK(sameRect(windowRect(window.get()), before));
    CHECK_EQ(styleOf(window.get()), styleBefore);
    CHECK(!(GetWindowLongPtrW(window.get(), GWL_EXSTYLE) & WS_EX_TOPMOST));
}

// hide answers whether the window was already off the screen: false means it has just disappeared
// and the caller has to wait, true means there is nothing to wait for. The sequence also shows
// that uncover uses up the saved state.
TEST_CASE("Shapes: hide, then uncover hidden or shown; a maximised window comes back maximised") {
    const test::TestWindow window({120, 140, 520, 440}, RGB(90, 90, 90), kNormalStyle);
    test::pumpMessages(100);
    const RECT before = normalPosition(window.get());
    MainWindowShaper shaper(window.get());

    CHECK(!shaper.hide());  // it was on the screen: the caller lets the screen settle
    CHECK(!IsWindowVisible(window.get()));
    shaper.cover({0, 0, 640, 480}, false);  // the state from before the hide is kept
    shaper.uncover(false);
    test::pumpMessages(100);
    CHECK(!IsWindowVisible(window.get()));
    CHECK(sameRect(normalPosition(window.get()), before));
    // The border styles are back although the window stays hidden, so only WS_VISIBLE is missing
    // from the starting style.
    CHECK_EQ(styleOf(window.get()), LONG_PTR(WS_OVERLAPPEDWINDOW));
    CHECK(shaper.hide());  // already off the screen: nothing to wait for
    shaper.uncover(false);

    // Nothing saved any more: a plain show.
    shaper.uncover(true);
    test::pumpMessages(100);
    CHECK(IsWindowVisible(window.get()));

    ShowWindow(window.get(), SW_MAXIMIZE);
    test::pumpMessages(200);
    REQUIRE(IsZoomed(window.get()));
    shaper.hide();
    shaper.uncover(true);
    test::pumpMessages(200);
    CHECK(IsWindowVisible(window.get()));
    CHECK(IsZoomed(window.get()));
    // The rectangle from before maximising must survive the round trip too, or a later restore
    // would land elsewhere.
    CHECK(sameRect(normalPosition(window.get()), before));
}

TEST_CASE("Shapes: the show command that brings a saved window back") {
    struct Case {
        UINT saved;
        UINT flags;
        UINT shown;
    };
    // A hidden or minimised window comes back normal, unless WPF_RESTORETOMAXIMIZED says it was
    // maximised before. For a window saved as normal the flag has no effect, as the last row
    // shows.
    const Case cases[] = {
        {SW_HIDE, 0, SW_SHOWNORMAL},
        {SW_SHOWMINIMIZED, 0, SW_SHOWNORMAL},
        {SW_MINIMIZE, 0, SW_SHOWNORMAL},
        {SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED},
        {SW_HIDE, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED},
        {SW_SHOWMAXIMIZED, 0, SW_SHOWMAXIMIZED},
        {SW_SHOWNORMAL, WPF_RESTORETOMAXIMIZED, SW_SHOWNORMAL},
    };
    for (const Case& c : cases) CHECK_EQ(shownCommand(c.saved, c.flags), c.shown);
}

TEST_CASE("Shapes: while covering, no border, 1 x 1 at least, the cover rectangle kept") {
    const test::TestWindow window({100, 100, 500, 400}, RGB(90, 90, 90), kNormalStyle);
    MainWindowShaper shaper(window.get());
    // An empty optional means the message is not answered here and goes on to its usual handling.
    // Before a cover that holds for these messages.
    CHECK(!shaper.handleMessage(WM_NCHITTEST, 0, 0));
    CHECK(!shaper.handleMessage(WM_DPICHANGED, 0, 0));

    shaper.cover({10, 20, 400, 300}, false);
    // HTCLIENT leaves no edge to resize by, and answering 0 to WM_NCCALCSIZE with a non-zero
    // wparam makes the whole window client area. The lparam is null here, so the answer must come
    // without reading the size structure. With a zero wparam the message is passed on.
    CHECK(shaper.handleMessage(WM_NCHITTEST, 0, 0) == std::optional<LRESULT>(HTCLIENT));
    CHECK(shaper.handleMessage(WM_NCCALCSIZE, 1, 0) == std::optional<LRESULT>(0));
    CHECK(!shaper.handleMessage(WM_NCCALCSIZE, 0, 0));
    MINMAXINFO limits{};
    limits.ptMinTrackSize = {100, 100};
    // The limits are changed in place through lparam: the 100 x 100 minimum becomes 1 x 1, which
    // lets a very small cover keep its size.
    CHECK(shaper.handleMessage(WM_GETMINMAXINFO, 0, LPARAM(&limits)).has_value());
    CHECK(limits.ptMinTrackSize.x == 1 && limits.ptMinTrackSize.y == 1);
    CHECK(!shaper.handleMessage(WM_PAINT, 0, 0));
    shaper.uncover(false);
}

TEST_CASE("Shapes: a scale change goes on to the toolkit, at the cover place or where dragged") {
    const test::TestWindow window({100, 100, 500, 400}, RGB(90, 90, 90), kNormalStyle);
    MainWindowShaper shaper(window.get());
    shaper.cover({10, 20, 400, 300}, false);
    test::pumpMessages(50);
    // At its cover place the window is told to stay there, whatever the system suggests.
    RECT suggested{15, 30, 615, 480};
    // The handler gives no answer, so the toolkit still sees the message, but it rewrites the
    // suggested rectangle in place. The cover {10, 20, 400, 300} becomes the edges 10, 20, 410,
    // 320. A DPI of 144 is a scale of 150 %.
    CHECK(!shaper.handleMessage(WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested)));
    CHECK(sameRect(suggested, {10, 20, 410, 320}));
    // Dragged away (the record bar onto another monitor), it takes the system's suggestion.
    SetWindowPos(window.get(), nullptr, 900, 300, 200, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    suggested = {900, 300, 1200, 360};
    // The window no longer stands at its cover rectangle, so the suggestion has to pass through
    // unchanged.
    CHECK(!shaper.handleMessage(WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested)));
    CHECK(sameRect(suggested, {900, 300, 1200, 360}));
    shaper.uncover(false);
}

TEST_CASE(
    "Shapes: exclusion from capture answers what the system did, never a black-box stand-in") {
    const test::TestWindow window({100, 100, 500, 400}, RGB(90, 90, 90), kNormalStyle);
    MainWindowShaper shaper(window.get());
    const bool excluded = shaper.exclude(true);
    // Starts at a value that is neither WDA_MONITOR nor WDA_EXCLUDEFROMCAPTURE, so a read that
    // writes nothing cannot look like either.
    DWORD affinity = 0xffff;
    const bool read = GetWindowDisplayAffinity(window.get(), &affinity);
    // Never WDA_MONITOR, which records the window as a black box.
    CHECK(!read || affinity != WDA_MONITOR);
    // Passes on systems that support exclusion and on those that refuse it: what matters is that
    // the answer agrees with the affinity read back.
    CHECK_EQ(excluded, read && affinity == WDA_EXCLUDEFROMCAPTURE);
    if (!excluded)
        test::note("display affinity: refused here (as Wine 8 does), so exclude is false");
    shaper.exclude(false);
}

TEST_CASE("Messages: a posted WM_HOTKEY comes without a result place and is still reported") {
    const test::TestWindow window({0, 0, 100, 100}, RGB(0, 0, 0), WS_POPUP);
    MainWindowShaper shaper(window.get());
    HotkeyRegistry hotkeys(window.get());
    int32_t pressed = 0;
    hotkeys.onPressed([&](int32_t id) { pressed = id; });
    // The toolkit hands posted messages to its filters with a null result pointer.
    const MSG hotkey{window.get(), WM_HOTKEY, 2, 0, 0, {}};
    // wParam carries the hotkey id, here 2. A null result place must neither be written through
    // nor stop the report.
    CHECK(routeMainWindowMessage(hotkey, shaper, hotkeys, nullptr));
    CHECK_EQ(pressed, 2);
    // A sent message has one, and gets the answer.
    shaper.cover({0, 0, 100, 100}, false);
    const MSG hit{window.get(), WM_NCHITTEST, 0, 0, 0, {}};
    // The odd starting value proves that HTCLIENT was really written.
    LRESULT result = -7;
    CHECK(routeMainWindowMessage(hit, shaper, hotkeys, &result));
    CHECK_EQ(result, LRESULT(HTCLIENT));
    CHECK(!routeMainWindowMessage({window.get(), WM_PAINT, 0, 0, 0, {}}, shaper, hotkeys, &result));
    shaper.uncover(false);
}

TEST_CASE("Focus: the foreground taken from another thread's window") {
    const test::TestWindow ours({100, 100, 400, 300}, RGB(90, 90, 90), kNormalStyle);
    // Both events are manual-reset, so once set they stay set however late or often they are
    // looked at.
    HANDLE shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
        // A window belongs to the thread that creates it: this one is created, pumped and
        // destroyed here. The loop polls done with a zero timeout so that the window keeps
        // answering messages while the main thread takes the foreground.
        const test::TestWindow theirs({200, 200, 500, 400}, RGB(30, 30, 30), kNormalStyle);
        SetForegroundWindow(theirs.get());
        test::pumpMessages(200);
        SetEvent(shown);
        while (WaitForSingleObject(done, 0) == WAIT_TIMEOUT) test::pumpMessages(20);
    });
    WaitForSingleObject(shown, 5000);
    // Windows may refuse the other thread the foreground. That is remembered and noted at the end
    // rather than failed, since the checks on our window hold either way.
    const bool otherInFront = GetForegroundWindow() != ours.get();
    forceForeground(ours.get());
    test::pumpMessages(100);
    CHECK(GetForegroundWindow() == ours.get());
    // GetFocus reports the calling thread's focus, so this tests keyboard input as well as the
    // window being in front.
    CHECK(GetFocus() == ours.get());
    SetEvent(done);
    // The thread still uses the done handle until it ends, so it is joined before the handles are
    // closed.
    other.join();
    CloseHandle(shown);
    CloseHandle(done);
    if (!otherInFront) test::note("the other thread's window did not come to the front first");
}

TEST_CASE("Hotkeys: registration replies, replacement of ids 1 to 8, delivery of WM_HOTKEY") {
    const test::TestWindow main({0, 0, 100, 100}, RGB(0, 0, 0), WS_POPUP);
    const test::TestWindow other({0, 0, 100, 100}, RGB(0, 0, 0), WS_POPUP);
    HotkeyRegistry hotkeys(main.get());
    HotkeyRegistry rival(other.get());
    const UINT ctrlShift = MOD_CONTROL | MOD_SHIFT;

    // The replies come in the order of the requests. Id 9 is registered like the rest, although
    // later calls will not release it.
    CHECK(hotkeys.replace({{1, int32_t(ctrlShift), 'A'}, {9, int32_t(ctrlShift), 'Q'}}) ==
          std::vector<bool>({true, true}));
    // Taken by the main window: refused to another.
    CHECK(rival.replace({{1, int32_t(ctrlShift), 'A'}}) == std::vector<bool>({false}));

    // The second call frees id 1's key; id 9 is beyond the replaced range and stays.
    CHECK(hotkeys.replace({{3, int32_t(ctrlShift), 'E'}}) == std::vector<bool>({true}));
    // Ctrl+Shift+A is free because id 1 was released, while Ctrl+Shift+Q is still held by id 9:
    // hence true, then false.
    CHECK(rival.replace({{1, int32_t(ctrlShift), 'A'}, {2, int32_t(ctrlShift), 'Q'}}) ==
          std::vector<bool>({true, false}));
    rival.replace({});
    // replace does not release id 9, so it is unregistered directly.
    UnregisterHotKey(main.get(), 9);

    int32_t pressed = 0;
    hotkeys.onPressed([&](int32_t id) { pressed = id; });
    // The same wparam with another message must not count as a press.
    CHECK(!hotkeys.handleMessage(WM_KEYDOWN, 3));
    CHECK(hotkeys.handleMessage(WM_HOTKEY, 3) == std::optional<LRESULT>(0));
    CHECK_EQ(pressed, 3);
    hotkeys.replace({});
}

TEST_CASE("Frame window: a click-through ring just outside the area, replaced and removed") {
    FrameWindow frame;
    frame.show({100, 100, 200, 150}, 4);
    REQUIRE(frame.handle());
    CHECK(FindWindowW(L"VELTO_CAPTURE_FRAME", L"") == frame.handle());
    CHECK(IsWindowVisible(frame.handle()));
    // The ring lies outside the area: 100 - 4 = 96 on the left and top, 100 + 200 + 4 = 304 on the
    // right, 100 + 150 + 4 = 254 at the bottom.
    CHECK(sameRect(windowRect(frame.handle()), {96, 96, 304, 254}));
    const LONG_PTR ex = GetWindowLongPtrW(frame.handle(), GWL_EXSTYLE);
    const LONG_PTR wanted =
        WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
    CHECK((ex & wanted) == wanted);
    BYTE alpha = 0;
    DWORD flags = 0;
    CHECK(GetLayeredWindowAttributes(frame.handle(), nullptr, &alpha, &flags) && alpha == 235);

    // GetWindowRgn copies into a region that already exists, so an empty one is made first.
    // COMPLEXREGION means more than one rectangle, as a ring needs.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    REQUIRE(GetWindowRgn(frame.handle(), region) == COMPLEXREGION);
    // Region points count from the window's own corner. The window is 208 x 158, so (207, 157) is
    // its last pixel; the hole covers 4 to 203 across and 4 to 153 down.
    CHECK(PtInRegion(region, 0, 0) && PtInRegion(region, 3, 100) && PtInRegion(region, 207, 157));
    CHECK(!PtInRegion(region, 4, 4) && !PtInRegion(region, 100, 80) &&
          !PtInRegion(region, 203, 153));
    DeleteObject(region);

    const HWND first = frame.handle();
    frame.show({0, 0, 50, 50}, 2);
    // Showing the frame again destroys the previous window, so a handle kept from an earlier show
    // is no longer valid.
    CHECK(!IsWindow(first));
    CHECK(IsWindow(frame.handle()));
    frame.show({0, 0, 50, 50}, 0);  // no ring to draw
    CHECK(!frame.handle());
    frame.show({0, 0, 50, 50}, 2);
    frame.hide();
    CHECK(!FindWindowW(L"VELTO_CAPTURE_FRAME", nullptr));
}

TEST_CASE("Start-up: the apps theme read from the registry") {
    HKEY key = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER,
                            L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS);
    // The value says whether apps are light, the function whether they are dark: 0 gives true and
    // 1 gives false.
    for (const DWORD light : {DWORD(0), DWORD(1)}) {
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&light), sizeof light);
        CHECK(appsUseDarkTheme() == std::optional<bool>(light == 0));
    }
    // With the value gone the answer is empty, which is different from false. The value stays
    // deleted for the title bar call below.
    RegDeleteValueW(key, L"AppsUseLightTheme");
    CHECK(!appsUseDarkTheme());
    RegCloseKey(key);
    const test::TestWindow window({0, 0, 100, 100}, RGB(0, 0, 0), kNormalStyle);
    applyTitleBarTheme(window.get());  // no value: the title bar is left alone, nothing fails
}

}  // namespace
}  // namespace velto::host::win32
