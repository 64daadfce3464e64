/*
 * Opens and saves one settings file, and sees that a file that could not be read is kept aside
 * before new settings replace it. If open fails to do so, mustKeep_ stays set and save tries
 * again.
 */
#include "MarrowfenKit/SettingsFile.h"

#include <system_error>

namespace MarrowfenKit {

SettingsFile::Opened SettingsFile::open() {
    ConfigFile::removeSaveLeftovers(url_);
    ConfigFile::Loaded loaded = ConfigFile::read(url_);
    Opened opened{std::move(loaded.config), loaded.reading, std::nullopt, std::nullopt};
    if (loaded.reading != ConfigFile::Reading::unreadable) return opened;
    mustKeep_ = true;
    try {
        opened.keptAs = ConfigFile::keepAside(url_);
        mustKeep_ = false;
    } catch (const std::system_error& error) {
        opened.keepError = error.what();
    }
    return opened;
}

std::optional<Platform::FileURL> SettingsFile::save(const MarrowfenConfig& config) {
    std::optional<Platform::FileURL> kept;
    if (mustKeep_) {
        // If this throws, the flag stays set and nothing is written over the unreadable file.
        kept = ConfigFile::keepAside(url_);
        mustKeep_ = false;
    }
    ConfigFile::save(config, url_);
    return kept;
}

}  // namespace MarrowfenKit
