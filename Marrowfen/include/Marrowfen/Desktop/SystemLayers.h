#pragma once
// The system forms of the desktop layers, one of each, bundled as Layers.
// The application object owns one SystemLayers for its life; it is made on
// the UI thread after the QApplication exists. Tests that need the real
// desktop make their own.

#include "Marrowfen/Desktop/Layers.h"

#include <memory>

namespace Marrowfen {

class ChannelCommandReceiver;

class SystemLayers {
public:
    SystemLayers();
    ~SystemLayers();
    SystemLayers(const SystemLayers&) = delete;
    SystemLayers& operator=(const SystemLayers&) = delete;

    // The bundle over the system forms.
    Layers& layers();
    // The command receiver of the bundle, to attach the application's
    // listener to.
    ChannelCommandReceiver& commands();

private:
    struct Forms;
    std::unique_ptr<Forms> forms_;
};

}  // namespace Marrowfen
