#pragma once
// The folder panel: asks the user for one or more folders. The real panel is
// a modal file dialog of our own drawing (never the desktop's) that chooses
// folders only, several at once, and starts in the home folder; tests use
// the scripted fake.

#include "Platform/FileURL.h"

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace Marrowfen {

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // Runs the panel modally over `parent`, with `prompt` on the accept
    // button and `message` above the list. The chosen folders, in the
    // panel's order, when the user accepts; nothing when cancelled.
    virtual std::optional<std::vector<Platform::FileURL>> chooseFolders(QWidget* parent, const std::string& prompt,
                                                                        const std::string& message) = 0;
};

class SystemFolderPicker final : public FolderPicker {
public:
    std::optional<std::vector<Platform::FileURL>> chooseFolders(QWidget* parent, const std::string& prompt,
                                                                const std::string& message) override;
};

}  // namespace Marrowfen
