#pragma once
// Fixtures for tests of the application's models: fake layers and panels,
// and a bundle that swaps one fake layer for another form.

#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/model/PanelServices.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace TestSupport {

// The fake layers with `trash` in place of the fake Trash.
inline Marrowfen::Layers layersWithTrash(Marrowfen::FakeLayers& f, Marrowfen::Trash& trash) {
    return Marrowfen::Layers{f.scheduler,
                             f.executor,
                             f.pasteboard,
                             f.workspace,
                             f.alerts,
                             f.activation,
                             f.windowOpener,
                             f.loginItems,
                             trash,
                             f.fileManagers,
                             f.runningApps,
                             f.accessibility,
                             f.extensionStatus,
                             f.automationConsent,
                             f.focus,
                             f.keyPoster,
                             f.commands,
                             f.extensionRegistry,
                             f.beep,
                             f.finder};
}

// The fake layers with `executor` (a real one, say) in place of the fake.
inline Marrowfen::Layers layersWithExecutor(Marrowfen::FakeLayers& f, Marrowfen::Executor& executor) {
    return Marrowfen::Layers{f.scheduler,
                             executor,
                             f.pasteboard,
                             f.workspace,
                             f.alerts,
                             f.activation,
                             f.windowOpener,
                             f.loginItems,
                             f.trash,
                             f.fileManagers,
                             f.runningApps,
                             f.accessibility,
                             f.extensionStatus,
                             f.automationConsent,
                             f.focus,
                             f.keyPoster,
                             f.commands,
                             f.extensionRegistry,
                             f.beep,
                             f.finder};
}

// Sets an environment variable for the life of the object, then puts the old
// value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace TestSupport
