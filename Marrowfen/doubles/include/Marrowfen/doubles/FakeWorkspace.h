#pragma once
// A workspace for tests: records what it is asked to open.

#include "Marrowfen/Desktop/Workspace.h"

namespace Marrowfen {

// Records what was asked.
class FakeWorkspace final : public Workspace {
public:
    using Workspace::open;
    bool open(const std::string& urlText) override {
        opened.push_back(urlText);
        return openSucceeds;
    }
    using Workspace::reveal;
    void reveal(const std::vector<Platform::FileURL>& urls, MarrowfenKit::CommandOrigin origin) override {
        revealed.push_back(urls);
        revealedFrom.push_back(origin);
    }

    std::vector<std::string> opened;
    std::vector<std::vector<Platform::FileURL>> revealed;
    std::vector<MarrowfenKit::CommandOrigin> revealedFrom;  // the origin of each reveal
    bool openSucceeds = true;
};

}  // namespace Marrowfen
