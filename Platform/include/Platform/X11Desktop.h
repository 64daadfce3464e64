#pragma once
// The X11 desktop as its window manager and its applications describe it
// (EWMH and the toolkits' window properties), and keys typed through the X
// server's test extension (XTest).
//
// One connection to one display; every answer is read afresh from the server
// (nothing is cached but the atoms and the keyboard map). Use it on one
// thread.
//
// Errors: nothing throws. No server, no window manager that publishes the
// active window and the stacking order, a window that is gone or a property
// that is missing or malformed: the answer is nothing, an empty list or false.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform::X11 {

using WindowId = std::uint32_t;

// A window's rectangle in root-window coordinates (origin top left, y
// downwards), including the window manager's frame and without the shadow a
// toolkit draws around its own decorations.
struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What one managed top-level window publishes.
struct WindowFacts {
    WindowId id = 0;
    std::optional<std::int64_t> pid;  // _NET_WM_PID
    // The application's identifier: _GTK_APPLICATION_ID, else
    // _KDE_NET_WM_DESKTOP_FILE, else the class part of WM_CLASS.
    std::optional<std::string> applicationId;
    std::optional<std::string> uniqueBusName;     // _GTK_UNIQUE_BUS_NAME
    std::optional<std::string> windowObjectPath;  // _GTK_WINDOW_OBJECT_PATH
    std::optional<Rect> frame;
    // An ordinary application window (type normal or dialog, or none given);
    // docks, desktops, menus and the like are not.
    bool normal = true;
    // Minimised (_NET_WM_STATE_HIDDEN) or not mapped: not on screen.
    bool hidden = false;

    friend bool operator==(const WindowFacts&, const WindowFacts&) = default;
};

// The keys of XTest: a key pressed or released.
enum class KeyPhase { down, up };

// The application identifier from a window's properties, in the order
// WindowFacts::applicationId gives (empty texts count as missing).
// `wmClass` is WM_CLASS's raw value ("instance\0class\0").
std::optional<std::string> applicationIdFrom(const std::optional<std::string>& gtkApplicationId,
                                             const std::optional<std::string>& kdeDesktopFile,
                                             const std::optional<std::string>& wmClass);
// A window's rectangle from its geometry in root coordinates, the window
// manager's frame (_NET_FRAME_EXTENTS: left, right, top, bottom; added) and
// the toolkit's shadow (_GTK_FRAME_EXTENTS, same order; taken off). An
// extents list without four values is ignored.
Rect frameFrom(Rect client, const std::vector<std::uint32_t>& wmFrameExtents,
               const std::vector<std::uint32_t>& toolkitShadowExtents);

// Whether a compositing manager runs for the default screen of `display`
// (empty: $DISPLAY), that is, whether a client owns the selection
// _NET_WM_CM_S<screen>. Only then are translucent windows blended with what
// lies behind them; without one their transparent pixels show black. False
// when there is no X server there. Opens a connection of its own for the
// one question.
bool compositingManagerRunning(const std::string& display = {});

class Desktop {
public:
    // Connects to `display` (empty: $DISPLAY). Nothing when there is no X
    // server there, or its window manager does not publish the active window
    // and the stacking order (EWMH).
    static std::unique_ptr<Desktop> connect(const std::string& display = {});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The window that has the user's focus (_NET_ACTIVE_WINDOW).
    std::optional<WindowId> activeWindow() const;
    // The managed top-level windows, bottom to top
    // (_NET_CLIENT_LIST_STACKING).
    std::vector<WindowId> stackingOrder() const;
    // The managed top-level windows, oldest first (_NET_CLIENT_LIST).
    std::vector<WindowId> clientList() const;
    WindowFacts facts(WindowId window) const;
    // Asks the window manager to activate the window (as a pager would);
    // false when the request could not be sent.
    bool activate(WindowId window);
    // Types one key event as the keyboard would, with XTest: on down the
    // modifier keys are pressed first, then the key; on up the key is
    // released first, then the modifiers. Keys are X keysyms. False, typing
    // nothing, when the server has no XTest or a key is not on the keyboard.
    bool typeKey(std::uint32_t keysym, const std::vector<std::uint32_t>& modifierKeysyms, KeyPhase phase);

private:
    struct Connection;
    explicit Desktop(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> c_;
};

}  // namespace Platform::X11
