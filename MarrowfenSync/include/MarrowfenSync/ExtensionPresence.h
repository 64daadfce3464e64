#pragma once
// Whether the extension can be and is in place in the desktop's file
// managers: GNOME Files loads our module from its extension folder, Dolphin
// reads our service menus. The application shows these as the extension's
// availability and enabled state.
//
// Errors: none; what cannot be read counts as not in place.

#include "Platform/FileURL.h"

#include <string_view>
#include <vector>

namespace MarrowfenSync::ExtensionPresence {

// The module's file name in GNOME Files' extension folder.
inline constexpr std::string_view moduleFileName = "libmarrowfen-nautilus.so";

// Where the facts are looked up; standard() gives the system's places.
struct Places {
    // GNOME Files' extension folder (the extensiondir of
    // libnautilus-extension-4, fixed when this is built).
    Platform::FileURL nautilusExtensionFolder;
    // The user's service-menu folder (ServiceMenus::standardFolder()).
    Platform::FileURL serviceMenuFolder;
    // The folders searched for the file managers' programs.
    std::vector<Platform::FileURL> programFolders;

    static Places standard();
};

struct State {
    // A file manager we extend is installed: "nautilus" or "dolphin" is an
    // executable in one of the program folders.
    bool available = false;
    // Our module is in GNOME Files' extension folder, or our service menus
    // are in place for Dolphin.
    bool enabled = false;

    friend bool operator==(const State&, const State&) = default;
};

bool nautilusInstalled(const Places& places);
bool dolphinInstalled(const Places& places);
bool moduleInstalled(const Places& places);
bool serviceMenusInstalled(const Places& places);

State state(const Places& places = Places::standard());

}  // namespace MarrowfenSync::ExtensionPresence
