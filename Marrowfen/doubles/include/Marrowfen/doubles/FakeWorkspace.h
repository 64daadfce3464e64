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
    void reveal(const std::vector<Platform::FileURL>& urls) override { revealed.push_back(urls); }

    std::vector<std::string> opened;
    std::vector<std::vector<Platform::FileURL>> revealed;
    bool openSucceeds = true;
};

}  // namespace Marrowfen
