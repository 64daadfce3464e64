#pragma once
// The application's side of the settings file (ConfigFile.h): it reads the
// file once at start and writes it from then on, and never writes over
// bytes it could not read. A file that did not read cleanly is kept beside
// (ConfigFile::keepAside) at start; should that fail, every save tries
// again first and writes nothing until the bytes are kept. What a save cut
// off by a kill left beside the file goes at start.
//
// Errors: open never throws (a file that cannot be kept is reported in its
// result); save throws std::system_error.

#include "MarrowfenKit/ConfigFile.h"
#include "Platform/FileURL.h"

#include <optional>
#include <string>

namespace MarrowfenKit {

class SettingsFile {
public:
    struct Opened {
        MarrowfenConfig config;
        ConfigFile::Reading reading;
        std::optional<Platform::FileURL> keptAs;  // where unclean bytes were kept
        std::optional<std::string> keepError;     // why they could not be kept (nothing will be written)
    };

    explicit SettingsFile(Platform::FileURL url) : url_(std::move(url)) {}

    const Platform::FileURL& url() const { return url_; }

    // At start: removes what an interrupted save left, reads the file and
    // keeps a file that did not read cleanly beside it.
    Opened open();
    // Writes the settings (ConfigFile::save). When the file on disk did not
    // read cleanly and is not kept yet, keeps it first and returns where;
    // throws, having written nothing, when it cannot be kept.
    std::optional<Platform::FileURL> save(const MarrowfenConfig& config);

private:
    Platform::FileURL url_;
    bool mustKeep_ = false;
};

}  // namespace MarrowfenKit
