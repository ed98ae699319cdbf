// A second start of the program brings the window forward only when nothing else has it.
#include "host_window.h"

#include <QTest>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

TEST(HostWindow, ASecondStartWaitsForTheFirstShow) {
    HostWindow window;
    window.bringToFront();
    EXPECT_FALSE(window.isVisible()) << "the app has not shown it yet";
    window.show();
    EXPECT_TRUE(window.isVisible());
}

TEST(HostWindow, ASecondStartDuringACaptureWaitsForItsEnd) {
    HostWindow window;
    window.show();
    window.setInFlow(true);
    window.hide();
    window.bringToFront();
    EXPECT_FALSE(window.isVisible()) << "shown into the capture";
    window.setInFlow(false);
    EXPECT_TRUE(window.isVisible()) << "brought forward after the flow";

    window.showMinimized();
    window.bringToFront();
    EXPECT_FALSE(window.isMinimized());
}

}  // namespace
}  // namespace velto::host
