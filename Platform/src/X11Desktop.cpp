/*
 * Reads window facts from an X server over xcb, and sends it activation requests and key events. A
 * Desktop exists only after connect has found the root window, interned the atoms and checked the
 * window manager, so the later calls rely on all three. Window reads that need a property go
 * through one raw fetch, whose bytes are then decoded as numbers or text, and facts combines the
 * results. A missing property or a vanished window gives an empty result, not an error. The
 * compositing check stands apart and uses a short connection of its own.
 */
#include "Platform/X11Desktop.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace Platform::X11 {

namespace {

// The atoms read or sent, interned once per connection.
enum Atom : std::size_t {
    netSupported,
    netActiveWindow,
    netClientList,
    netClientListStacking,
    netWmPid,
    netFrameExtents,
    gtkFrameExtents,
    netWmWindowType,
    netWmWindowTypeNormal,
    netWmWindowTypeDialog,
    netWmState,
    netWmStateHidden,
    gtkApplicationId,
    kdeDesktopFile,
    gtkUniqueBusName,
    gtkWindowObjectPath,
    utf8String,
    // Must stay last, since it sizes both the name table and each connection's atom array.
    atomCount,
};

// The order must match the enum exactly, because connect stores the atom for name i at index i. A
// swapped pair would still compile but read the wrong property.
constexpr std::array<std::string_view, atomCount> atomNames = {
    "_NET_SUPPORTED",
    "_NET_ACTIVE_WINDOW",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_PID",
    "_NET_FRAME_EXTENTS",
    "_GTK_FRAME_EXTENTS",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_GTK_APPLICATION_ID",
    "_KDE_NET_WM_DESKTOP_FILE",
    "_GTK_UNIQUE_BUS_NAME",
    "_GTK_WINDOW_OBJECT_PATH",
    "UTF8_STRING",
};

// A reply that frees itself.
template <class T>
struct Reply {
    // xcb hands over replies allocated with malloc, so they are released with free, not delete.
    // Copying is disabled because two owners would free the same reply twice.
    T* value = nullptr;
    explicit Reply(T* reply) : value(reply) {}
    ~Reply() { std::free(value); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    // Dereferences without a check, so test the reply first: it is null when the request failed or
    // the connection broke.
    T* operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};

// Turns empty text into no value, so that a property that is set but blank falls through to the
// next source.
std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return text;
}

}  // namespace

// Tries the sources in order and takes the first that is not empty. WM_CLASS comes last and needs
// splitting: for "term\0Term\0" the first NUL is at 4, the rest is "Term\0", and cutting at its
// NUL leaves "Term". Without any NUL there is no class part, so nothing is returned.
std::optional<std::string> applicationIdFrom(const std::optional<std::string>& gtkApplicationId,
                                             const std::optional<std::string>& kdeDesktopFile,
                                             const std::optional<std::string>& wmClass) {
    if (auto id = nonEmpty(gtkApplicationId)) return id;
    if (auto id = nonEmpty(kdeDesktopFile)) return id;
    if (!wmClass) return std::nullopt;
    // "instance\0class\0": the class is the second piece.
    const std::size_t end = wmClass->find('\0');
    if (end == std::string::npos) return std::nullopt;
    std::string className = wmClass->substr(end + 1);
    if (const std::size_t nul = className.find('\0'); nul != std::string::npos) className.resize(nul);
    return nonEmpty(className);
}

// Computes the visible frame from the client rectangle. Window manager borders grow it, while
// shadows drawn by the toolkit inside the window shrink it. Both lists hold left, right, top,
// bottom, and a list of any other length is ignored. A client at 100,100 sized 800x600 with
// borders 1,1,30,1 gives 99,70 sized 802x631. A client at 100,100 sized 840x640 with shadows
// 20,20,15,25 gives 120,115 sized 800x600.
Rect frameFrom(Rect client, const std::vector<std::uint32_t>& wmFrameExtents,
               const std::vector<std::uint32_t>& toolkitShadowExtents) {
    Rect frame = client;
    if (wmFrameExtents.size() == 4) {
        const auto [left, right, top, bottom] =
            std::array<std::int32_t, 4>{std::int32_t(wmFrameExtents[0]), std::int32_t(wmFrameExtents[1]),
                                        std::int32_t(wmFrameExtents[2]), std::int32_t(wmFrameExtents[3])};
        frame.x -= left;
        frame.y -= top;
        frame.width += left + right;
        frame.height += top + bottom;
    }
    if (toolkitShadowExtents.size() == 4) {
        const auto [left, right, top, bottom] =
            std::array<std::int32_t, 4>{std::int32_t(toolkitShadowExtents[0]), std::int32_t(toolkitShadowExtents[1]),
                                        std::int32_t(toolkitShadowExtents[2]), std::int32_t(toolkitShadowExtents[3])};
        frame.x += left;
        frame.y += top;
        frame.width -= left + right;
        frame.height -= top + bottom;
    }
    return frame;
}

// Owns the xcb connection. The root window and atoms are filled in by connect and must be set
// before the readers below are used.
struct Desktop::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_NONE;
    std::array<xcb_atom_t, atomCount> atoms{};

    // Also runs when connect gives up early, so a failed attempt closes its connection too.
    ~Connection() {
        if (xcb) xcb_disconnect(xcb);
    }

    // The property's raw bytes with its type and format; nothing when the
    // window has no such property (or is gone).
    struct Property {
        xcb_atom_t type = XCB_NONE;
        std::uint8_t format = 0;
        std::string bytes;
    };
    std::optional<Property> property(xcb_window_t window, xcb_atom_t name) const {
        // 64 KiB of 32-bit units: far more than any property read here.
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            xcb, xcb_get_property(xcb, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384), nullptr));
        if (!reply || reply->type == XCB_NONE) return std::nullopt;
        const int length = xcb_get_property_value_length(reply.value);
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply.value));
        // The length is passed explicitly because values such as WM_CLASS contain NUL bytes, at
        // which a plain C string would end.
        return Property{reply->type, reply->format, std::string(data, std::size_t(length))};
    }

    // Reads a property made of 32-bit items, be they numbers, window ids or atoms. The type is not
    // checked, only the format. An empty list stands both for an absent property and for one
    // without items.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t name) const {
        const auto found = property(window, name);
        if (!found || found->format != 32) return {};
        std::vector<std::uint32_t> values(found->bytes.size() / 4);
        // Copied rather than cast, since the string's bytes need not be aligned for 32-bit access.
        if (!values.empty()) std::memcpy(values.data(), found->bytes.data(), values.size() * 4);
        return values;
    }

    std::optional<std::string> text(xcb_window_t window, xcb_atom_t name) const {
        const auto found = property(window, name);
        if (!found || found->format != 8) return std::nullopt;
        // WM_CLASS is normally of the older STRING type, so accepting only UTF8_STRING would lose
        // it.
        if (found->type != atoms[utf8String] && found->type != XCB_ATOM_STRING) return std::nullopt;
        return found->bytes;
    }

    std::optional<Rect> geometry(xcb_window_t window) const {
        Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr));
        // The position in the geometry reply is relative to the parent, which may be a window
        // manager's frame. Translating the window's own 0,0 to the root gives screen coordinates
        // instead.
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(xcb, xcb_translate_coordinates(xcb, window, root, 0, 0), nullptr));
        if (!size || !origin) return std::nullopt;
        return Rect{origin->dst_x, origin->dst_y, size->width, size->height};
    }

    bool mapped(xcb_window_t window) const {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, window), nullptr));
        // Viewable means that the window and all its ancestors are mapped, so a window inside an
        // unmapped frame does not count.
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The first key code whose unshifted or shifted symbol is `keysym`.
    std::optional<xcb_keycode_t> keycode(std::uint32_t keysym) const {
        const xcb_setup_t* setup = xcb_get_setup(xcb);
        const xcb_keycode_t first = setup->min_keycode;
        // Key codes are inclusive at both ends: 8 to 255 gives 248 keys.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        Reply<xcb_get_keyboard_mapping_reply_t> map(
            xcb_get_keyboard_mapping_reply(xcb, xcb_get_keyboard_mapping(xcb, first, std::uint8_t(count)), nullptr));
        if (!map) return std::nullopt;
        const int perKey = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.value);
        for (int key = 0; key < count; ++key) {
            // The table holds perKey symbols for each key in a row. With 7 per key, the third key
            // starts at index 14, and only 14 and 15 are compared. A match in the shifted column
            // does not say so; the caller has to supply Shift itself.
            for (int column = 0; column < perKey && column < 2; ++column) {
                if (syms[key * perKey + column] == keysym) return xcb_keycode_t(first + key);
            }
        }
        return std::nullopt;
    }
};

// A compositing manager owns a selection named after its screen, for example "_NET_WM_CM_S0" on
// screen 0, so an owner means one is running. A display that cannot be reached gives false.
bool compositingManagerRunning(const std::string& display) {
    int screenNumber = 0;
    xcb_connection_t* xcb = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    bool running = false;
    if (!xcb_connection_has_error(xcb)) {
        const std::string selection = "_NET_WM_CM_S" + std::to_string(screenNumber);
        Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            xcb, xcb_intern_atom(xcb, 0, std::uint16_t(selection.size()), selection.data()), nullptr));
        if (atom) {
            Reply<xcb_get_selection_owner_reply_t> owner(
                xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, atom->atom), nullptr));
            running = owner && owner->owner != XCB_NONE;
        }
    }
    // xcb_connect returns an object even on failure, and it must be disconnected in that case as
    // well.
    xcb_disconnect(xcb);
    return running;
}

Desktop::Desktop(std::unique_ptr<Connection> connection) : c_(std::move(connection)) {}

// Defined here, where Connection is a complete type, as deleting it requires.
Desktop::~Desktop() = default;

// Returns null when the display cannot be reached, the screen does not exist, an atom cannot be
// interned, or the window manager lacks a needed feature. An empty name lets xcb use the DISPLAY
// variable.
std::unique_ptr<Desktop> Desktop::connect(const std::string& display) {
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->xcb = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection->xcb)) return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->xcb));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return nullptr;
    connection->root = screens.data->root;

    // All requests go out before the first reply is awaited, so the atoms cost about one round
    // trip instead of one each.
    std::array<xcb_intern_atom_cookie_t, atomCount> cookies{};
    for (std::size_t i = 0; i < atomCount; ++i) {
        cookies[i] = xcb_intern_atom(connection->xcb, 0, std::uint16_t(atomNames[i].size()), atomNames[i].data());
    }
    for (std::size_t i = 0; i < atomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection->xcb, cookies[i], nullptr));
        if (!reply) return nullptr;
        connection->atoms[i] = reply->atom;
    }

    // A window manager that publishes what the answers are read from.
    const auto supported = connection->cardinals(connection->root, connection->atoms[netSupported]);
    auto supports = [&](Atom atom) {
        for (std::uint32_t value : supported) {
            if (value == connection->atoms[atom]) return true;
        }
        return false;
    };
    // Without these two properties the active window and the stacking order could not be told.
    if (!supports(netActiveWindow) || !supports(netClientListStacking)) return nullptr;
    return std::unique_ptr<Desktop>(new Desktop(std::move(connection)));
}

std::optional<WindowId> Desktop::activeWindow() const {
    const auto values = c_->cardinals(c_->root, c_->atoms[netActiveWindow]);
    // The property can exist and hold window 0 when nothing is active, which counts as no window.
    if (values.empty() || values.front() == XCB_NONE) return std::nullopt;
    return values.front();
}

std::vector<WindowId> Desktop::stackingOrder() const {
    return c_->cardinals(c_->root, c_->atoms[netClientListStacking]);
}

std::vector<WindowId> Desktop::clientList() const {
    return c_->cardinals(c_->root, c_->atoms[netClientList]);
}

// Each fact is a separate request, so a window that closes midway yields partly filled facts.
// Fields whose property is absent keep their defaults.
WindowFacts Desktop::facts(WindowId window) const {
    WindowFacts facts;
    facts.id = window;
    if (const auto pid = c_->cardinals(window, c_->atoms[netWmPid]); !pid.empty()) facts.pid = pid.front();
    facts.applicationId =
        applicationIdFrom(c_->text(window, c_->atoms[gtkApplicationId]), c_->text(window, c_->atoms[kdeDesktopFile]),
                          c_->text(window, XCB_ATOM_WM_CLASS));
    facts.uniqueBusName = nonEmpty(c_->text(window, c_->atoms[gtkUniqueBusName]));
    facts.windowObjectPath = nonEmpty(c_->text(window, c_->atoms[gtkWindowObjectPath]));
    if (const auto client = c_->geometry(window)) {
        facts.frame = frameFrom(*client, c_->cardinals(window, c_->atoms[netFrameExtents]),
                                c_->cardinals(window, c_->atoms[gtkFrameExtents]));
    }
    if (const auto types = c_->cardinals(window, c_->atoms[netWmWindowType]); !types.empty()) {
        // The first type the window manager knows is the one that counts;
        // these two are the only ones an application's own window has.
        facts.normal =
            types.front() == c_->atoms[netWmWindowTypeNormal] || types.front() == c_->atoms[netWmWindowTypeDialog];
    }
    for (std::uint32_t state : c_->cardinals(window, c_->atoms[netWmState])) {
        if (state == c_->atoms[netWmStateHidden]) facts.hidden = true;
    }
    // A window can be unmapped without carrying the hidden state, so either sign is enough.
    if (!c_->mapped(window)) facts.hidden = true;
    return facts;
}

// Sends the request to the root window, with the event masks through which a window manager
// receives it. True means the server accepted the event, not that the window has become active.
bool Desktop::activate(WindowId window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = c_->atoms[netActiveWindow];
    event.data.data32[0] = 2;  // the request comes from a pager, so no focus-stealing rule holds it back
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        c_->xcb, 0, c_->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(c_->xcb, sent);
    std::free(error);
    return error == nullptr;
}

// Sends one half of a key stroke, so each down needs a matching up with the same modifiers, or the
// keys stay held. Returns false without the XTEST extension or when a symbol is on no key.
bool Desktop::typeKey(std::uint32_t keysym, const std::vector<std::uint32_t>& modifierKeysyms, KeyPhase phase) {
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_->xcb, &xcb_test_id);
    if (!xtest || !xtest->present) return false;
    const auto key = c_->keycode(keysym);
    if (!key) return false;
    // All modifiers are resolved before anything is sent, so an unknown one cannot leave others
    // pressed.
    std::vector<xcb_keycode_t> modifiers;
    for (std::uint32_t modifier : modifierKeysyms) {
        const auto code = c_->keycode(modifier);
        if (!code) return false;
        modifiers.push_back(*code);
    }
    auto fake = [&](std::uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(c_->xcb, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    if (phase == KeyPhase::down) {
        for (xcb_keycode_t code : modifiers) fake(XCB_KEY_PRESS, code);
        fake(XCB_KEY_PRESS, *key);
    } else {
        fake(XCB_KEY_RELEASE, *key);
        // Released in reverse order: Control and Shift with V go down as Control, Shift, V and
        // come up as V, Shift, Control.
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) fake(XCB_KEY_RELEASE, *it);
    }
    // A round trip: the server has handled the keys when this returns.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c_->xcb, xcb_get_input_focus(c_->xcb), nullptr));
    return static_cast<bool>(sync);
}

}  // namespace Platform::X11
