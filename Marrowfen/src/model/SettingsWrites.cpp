/*
 * Saves the settings and registers the extension's menus, one write at a time and never an older
 * one after a newer. Each request takes a rising number when it is made; write returns a job for
 * the caller to run later, while writeBefore runs at once but waits for the lock only until a
 * deadline. Both end in the same step, which compares numbers under the mutex.
 */
#include "Marrowfen/model/SettingsWrites.h"

#include "Marrowfen/model/Permission.h"

#include <exception>
#include <mutex>

namespace Marrowfen {

// Held by shared pointer and captured by the jobs, so a job that runs after its SettingsWrites is
// gone still has the mutex and the file.
struct SettingsWrites::State {
    State(std::optional<Platform::FileURL> url, std::shared_ptr<ExtensionRegistry> registry)
        : menus(std::move(registry)) {
        if (url) file.emplace(std::move(*url));
    }

    // Write number `number`; the caller holds `mutex`.
    Outcome writeHeld(const MarrowfenKit::MarrowfenConfig& settings, What what, unsigned long long number) {
        Outcome outcome;
        // If write 2 runs before write 1, write 1 finds 2 here and returns an empty outcome, with
        // no error.
        if (number < written) return outcome;
        // Even when this write fails, an older one must not follow it.
        written = number;
        if (what == What::settingsAndMenus) {
            if (!file) return outcome;
            try {
                outcome.kept = file->save(settings);
            } catch (const std::exception& error) {
                // Whatever stopped the save is what the user is told.
                outcome.error = error.what();
                // A failed save leaves before the menus are registered, so they don't move ahead
                // of the file.
                return outcome;
            }
        }
        Permission::registerExtension(*menus, settings);
        return outcome;
    }

    std::timed_mutex mutex;  // one write at a time; guards what follows
    std::optional<MarrowfenKit::SettingsFile> file;
    std::shared_ptr<ExtensionRegistry> menus;
    unsigned long long written = 0;  // the number of the newest write done
};

SettingsWrites::SettingsWrites(std::optional<Platform::FileURL> file, std::shared_ptr<ExtensionRegistry> menus)
    : state_(std::make_shared<State>(std::move(file), std::move(menus))) {}

SettingsWrites::~SettingsWrites() = default;

std::optional<MarrowfenKit::SettingsFile::Opened> SettingsWrites::open() {
    std::lock_guard lock(state_->mutex);
    if (!state_->file) return std::nullopt;
    return state_->file->open();
}

std::function<SettingsWrites::Outcome()> SettingsWrites::write(MarrowfenKit::MarrowfenConfig settings, What what) {
    // Numbered when asked for, not when run, so the order of the requests decides which is newer.
    const unsigned long long number = ++asked_;
    return [state = state_, settings = std::move(settings), what, number] {
        std::lock_guard lock(state->mutex);
        return state->writeHeld(settings, what, number);
    };
}

SettingsWrites::Outcome SettingsWrites::writeBefore(MarrowfenKit::MarrowfenConfig settings, What what,
                                                    std::chrono::steady_clock::time_point deadline) {
    const unsigned long long number = ++asked_;
    std::unique_lock lock(state_->mutex, deadline);
    // Giving up leaves the number of the newest write done unchanged, so writes asked for earlier
    // can still finish.
    if (!lock.owns_lock()) return {std::nullopt, std::string(earlierWriteStuck)};
    return state_->writeHeld(settings, what, number);
}

}  // namespace Marrowfen
