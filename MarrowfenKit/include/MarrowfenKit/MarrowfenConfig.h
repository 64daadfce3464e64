#pragma once
// The user's settings: one value with ten fields, stored as one JSON object
// in the settings file (see ConfigFile.h). Each field's JSON key is its name.
//
// Nothing here throws: a JSON value that does not decode gives nullopt.

#include "MarrowfenKit/PathStyle.h"
#include "MarrowfenKit/RenameRule.h"
#include "MarrowfenKit/TerminalApp.h"
#include "Platform/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace MarrowfenKit {

struct MarrowfenConfig {
    bool cutPaste = true;                          // Command-X / Command-V cut and paste files
    bool goToShortcut = true;                      // Command-L opens the go-to-path panel
    bool showCutHUD = true;                        // show the cut display while a cut is pending
    bool renameNewFiles = true;                    // start editing a new file's name right away
    TerminalApp terminal = TerminalApp::terminal;  // what Open Terminal Here opens
    PathStyle pathStyle = PathStyle::posix;        // Copy as Path's default style
    bool onboardingDone = false;                   // the Setup pane is finished
    RenameRule lastRule;                           // the last batch-rename rule
    std::vector<std::string> sendToFavorites;      // favourite Send To folders (absolute paths)
    bool sendToMoves = false;                      // Send To moves by default instead of copying

    friend bool operator==(const MarrowfenConfig&, const MarrowfenConfig&) = default;
};

// The settings as one JSON object with all ten keys, defaults included.
Platform::Json::Value toJson(const MarrowfenConfig& config);

// Whether every key that was there was understood.
enum class Completeness {
    whole,   // every key present was understood (unknown keys are ignored)
    partly,  // some key held a value of the wrong form and kept its default
};

struct DecodedConfig {
    MarrowfenConfig config;
    Completeness completeness;
};

// Reads settings tolerantly, starting from the defaults; a missing or null
// key keeps its default and unknown keys are ignored. A terminal, path style,
// rename rule or favourites list of the wrong form keeps that key's default
// (one favourite that is not a string drops the whole list); the decoding
// then says it was read only partly. Undecodable (nullopt) are a value that
// is not an object, and a Boolean key holding anything but true, false or
// null.
std::optional<DecodedConfig> decodeMarrowfenConfig(const Platform::Json::Value& json);
// The same, the settings alone.
std::optional<MarrowfenConfig> marrowfenConfigFromJson(const Platform::Json::Value& json);

}  // namespace MarrowfenKit
