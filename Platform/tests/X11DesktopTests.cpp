#include "Platform/X11Desktop.h"

#include <gtest/gtest.h>

#include <string>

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
