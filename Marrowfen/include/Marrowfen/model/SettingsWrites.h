#pragma once
// The writes drawn from the settings: the settings file and the file
// managers' menus that are written out as files (their Send To rows follow
// the settings). They run off the UI thread, so that a settings folder on a
// slow or hung disk freezes no window; only the write at quit runs on the
// UI thread, and it waits for an earlier write no longer than it is told.
//
// Each write is numbered on the UI thread when it is asked for, and writes
// run one at a time from any thread; a write whose number is older than the
// last one written does nothing, so an older value that runs late never
// overwrites a newer one. The jobs share the state they write through, the
// menus' registry among it, so a write that quitting leaves behind still
// running touches nothing the application destroyed.

#include "MarrowfenKit/MarrowfenConfig.h"
#include "MarrowfenKit/SettingsFile.h"
#include "Platform/FileURL.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Marrowfen {

class ExtensionRegistry;

class SettingsWrites {
public:
    // What a write covers.
    enum class What { settingsAndMenus, menus };

    // How a write went.
    struct Outcome {
        // Where a settings file that did not read cleanly was kept before it
        // was written over (SettingsFile::save).
        std::optional<Platform::FileURL> kept;
        // Why the settings could not be saved; nothing was written over them.
        std::optional<std::string> error;
    };

    // Why a write waited in vain for the one before it.
    static constexpr const char* earlierWriteStuck = "an earlier save hasn't finished";

    // Writes over `file` (none: no settings are written, the menus still
    // are) and registers the menus with `menus`.
    SettingsWrites(std::optional<Platform::FileURL> file, std::shared_ptr<ExtensionRegistry> menus);
    ~SettingsWrites();
    SettingsWrites(const SettingsWrites&) = delete;
    SettingsWrites& operator=(const SettingsWrites&) = delete;

    // At start, before any write: reads the settings (SettingsFile::open);
    // none without a settings file. UI thread.
    std::optional<MarrowfenKit::SettingsFile::Opened> open();

    // Numbers a write of `settings` now (UI thread) and returns it as work
    // to run on any thread, once. Without a settings file, a write of the
    // settings and menus does nothing: the menus follow saved settings.
    std::function<Outcome()> write(MarrowfenKit::MarrowfenConfig settings, What what);
    // Numbers a write and runs it here and now, waiting for an earlier write
    // still running no later than `deadline`; when that one has not ended by
    // then (stuck on a hung disk), nothing is written and the outcome's error
    // is `earlierWriteStuck`. For the quit, on the UI thread.
    Outcome writeBefore(MarrowfenKit::MarrowfenConfig settings, What what,
                        std::chrono::steady_clock::time_point deadline);

private:
    struct State;
    std::shared_ptr<State> state_;
    unsigned long long asked_ = 0;  // the number of the newest write asked for
};

}  // namespace Marrowfen
