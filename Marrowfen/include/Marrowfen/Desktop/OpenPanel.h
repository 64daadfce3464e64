#pragma once
// The open panel: asks the user for files and folders to work on. The real
// panel is a modal file dialog of our own drawing (never the desktop's), in
// which several files and folders can be chosen at once; tests use the fake.

#include "Platform/FileURL.h"

#include <optional>
#include <vector>

class QWidget;

namespace Marrowfen {

class OpenPanel {
public:
    virtual ~OpenPanel() = default;
    // Runs the panel modally over `parent` with `prompt` as the accept
    // button's text. The chosen items when the user accepts, nothing when
    // the panel is cancelled.
    virtual std::optional<std::vector<Platform::FileURL>> chooseItems(QWidget* parent, const char* prompt) = 0;
};

// A QFileDialog without the native dialog, files and folders, multiple
// selection, starting in the home folder.
class SystemOpenPanel final : public OpenPanel {
public:
    std::optional<std::vector<Platform::FileURL>> chooseItems(QWidget* parent, const char* prompt) override;
};

}  // namespace Marrowfen
