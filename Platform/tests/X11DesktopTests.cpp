#include "Platform/X11Desktop.h"

#include "Platform/Process.h"
#include "UnderCI.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

using namespace Platform::X11;
using namespace std::string_literals;

TEST(X11Desktop, ApplicationIdFromTheWindowsProperties) {
    const auto wmClass = std::optional("nautilus\0org.gnome.Nautilus\0"s);
    EXPECT_EQ(applicationIdFrom("org.gnome.Nautilus", "org.kde.x", wmClass), "org.gnome.Nautilus");
    EXPECT_EQ(applicationIdFrom("", "org.kde.dolphin", wmClass), "org.kde.dolphin");
    EXPECT_EQ(applicationIdFrom(std::nullopt, std::nullopt, wmClass), "org.gnome.Nautilus");
    EXPECT_EQ(applicationIdFrom(std::nullopt, std::nullopt, "dolphin\0dolphin"s), "dolphin");  // no final NUL
    EXPECT_EQ(applicationIdFrom(std::nullopt, std::nullopt, "instance only"s), std::nullopt);
    EXPECT_EQ(applicationIdFrom(std::nullopt, std::nullopt, "xterm\0\0"s), std::nullopt);
    EXPECT_EQ(applicationIdFrom(std::nullopt, std::nullopt, std::nullopt), std::nullopt);
}

TEST(X11Desktop, FrameAddsTheWindowManagersFrameAndTakesOffTheToolkitsShadow) {
    const Rect client{100, 50, 800, 600};
    EXPECT_EQ(frameFrom(client, {}, {}), client);
    // left, right, top, bottom
    EXPECT_EQ(frameFrom(client, {2, 3, 30, 4}, {}), (Rect{98, 20, 805, 634}));
    EXPECT_EQ(frameFrom(client, {}, {10, 10, 8, 12}), (Rect{110, 58, 780, 580}));
    EXPECT_EQ(frameFrom(client, {1, 1, 1}, {0, 0, 0, 0, 0}), client);  // not four values: ignored
}

TEST(X11Desktop, NoServerNoDesktop) {
    EXPECT_EQ(Desktop::connect(":65000"), nullptr);
    EXPECT_EQ(Desktop::connect("no display at all"), nullptr);
}

namespace {

// A private X server for one test: Xvfb on a display number it picks
// itself, ending once its last client has gone.
std::optional<std::string> startPrivateXServer() {
    int ready[2];
    if (::pipe(ready) != 0) return std::nullopt;
    try {
        Platform::Process::launchDetached("/usr/bin/Xvfb", {"-displayfd", std::to_string(ready[1]), "-nolisten", "tcp",
                                                            "-terminate", "-screen", "0", "64x64x24"});
    } catch (const std::system_error&) {
        ::close(ready[0]);
        ::close(ready[1]);
        return std::nullopt;
    }
    ::close(ready[1]);
    // The server writes its display number once it takes clients.
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) return std::nullopt;
    return ":" + number;
}

}  // namespace

// Translucent windows are blended only while a compositing manager owns the
// screen's selection.
TEST(X11Desktop, CompositingManagerRunsWhileItOwnsTheScreensSelection) {
    EXPECT_FALSE(compositingManagerRunning(":65000"));  // no server there
    if (!Platform::Process::isExecutable("/usr/bin/Xvfb")) {
        if (TestSupport::underCI()) FAIL() << "Xvfb is not installed";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    const auto display = startPrivateXServer();
    ASSERT_TRUE(display);

    // The test's own client keeps the server up until the end.
    int screenNumber = 0;
    xcb_connection_t* manager = xcb_connect(display->c_str(), &screenNumber);
    ASSERT_FALSE(xcb_connection_has_error(manager));
    EXPECT_FALSE(compositingManagerRunning(*display));

    // Owning "_NET_WM_CM_S<screen>" is what announces a compositing manager.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(manager, xcb_intern_atom(manager, 0, std::uint16_t(name.size()), name.data()), nullptr);
    ASSERT_NE(atom, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(manager)).data;
    const xcb_window_t owner = xcb_generate_id(manager);
    xcb_create_window(manager, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(manager, owner, atom->atom, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));  // a round trip
    std::free(atom);
    EXPECT_TRUE(compositingManagerRunning(*display));

    xcb_disconnect(manager);
}
