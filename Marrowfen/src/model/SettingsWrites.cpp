#include "Marrowfen/model/SettingsWrites.h"

#include "Marrowfen/model/Permission.h"

#include <mutex>
#include <exception>

namespace Marrowfen {

struct SettingsWrites::State {
    State(std::optional<Platform::FileURL> url, ExtensionRegistry& registry) : menus(registry) {
        if (url) file.emplace(std::move(*url));
    }

    std::mutex mutex;  // one write at a time; guards what follows
    std::optional<MarrowfenKit::SettingsFile> file;
    ExtensionRegistry& menus;
    unsigned long long written = 0;  // the number of the newest write done
};

SettingsWrites::SettingsWrites(std::optional<Platform::FileURL> file, ExtensionRegistry& menus)
    : state_(std::make_shared<State>(std::move(file), menus)) {}

SettingsWrites::~SettingsWrites() = default;

std::optional<MarrowfenKit::SettingsFile::Opened> SettingsWrites::open() {
    std::lock_guard lock(state_->mutex);
    if (!state_->file) return std::nullopt;
    return state_->file->open();
}

std::function<SettingsWrites::Outcome()> SettingsWrites::write(MarrowfenKit::MarrowfenConfig settings, What what) {
    const unsigned long long number = ++asked_;
    return [state = state_, settings = std::move(settings), what, number] {
        Outcome outcome;
        std::lock_guard lock(state->mutex);
        if (number < state->written) return outcome;
        // Even when this write fails, an older one must not follow it.
        state->written = number;
        if (what == What::settingsAndMenus) {
            if (!state->file) return outcome;
            try {
                outcome.kept = state->file->save(settings);
            } catch (const std::exception& error) {
                outcome.error = error.what();
                return outcome;
            }
        }
        Permission::registerExtension(state->menus, settings);
        return outcome;
    };
}

}  // namespace Marrowfen
