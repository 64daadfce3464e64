#include "MarrowfenKit/ConfigFile.h"

#include "PrettyJson.h"
#include "Platform/FileSystem.h"
#include "Platform/Json.h"
#include "Platform/UserFolders.h"

#include <system_error>

namespace MarrowfenKit::ConfigFile {

Platform::FileURL inConfigFolder(const Platform::FileURL& configFolder) {
    return configFolder.appending("Marrowfen").appending("config.json");
}

Platform::FileURL standardURL(const Platform::FileURL& home) { return inConfigFolder(home.appending(".config")); }

Platform::FileURL standardURL() { return inConfigFolder(Platform::UserFolders::config()); }

MarrowfenConfig load(const Platform::FileURL& url) {
    std::string data;
    try {
        data = Platform::FileSystem::readFile(url);
    } catch (...) {
        return MarrowfenConfig();
    }
    return decode(data);
}

MarrowfenConfig decode(std::string_view data) {
    auto json = Platform::Json::parse(data);
    if (!json) return MarrowfenConfig();
    return marrowfenConfigFromJson(*json).value_or(MarrowfenConfig());
}

std::string encode(const MarrowfenConfig& config) { return PrettyJson::text(toJson(config)); }

void save(const MarrowfenConfig& config, const Platform::FileURL& url) {
    std::string document = encode(config);
    // A file that already holds these very bytes is left as it is, so a
    // start that loads the settings writes nothing.
    try {
        if (Platform::FileSystem::readFile(url, document.size() + 1) == document) return;
    } catch (const std::system_error&) {
        // Missing or unreadable: written below.
    }
    Platform::FileSystem::createDirectories(url.deletingLastPathComponent());
    Platform::FileSystem::writeFileAtomically(url, document);
}

}  // namespace MarrowfenKit::ConfigFile
