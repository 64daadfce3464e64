#pragma once
// The stored window opener: the one action that opens the application's
// windows ("main", "rename") from code outside the windows. It is empty until
// the application's start-up or the main window stores one; while it is
// empty nothing opens.

#include <functional>
#include <string>

namespace Marrowfen {

class AppActivation;

class WindowOpener {
public:
    using Action = std::function<void(const std::string& windowId)>;

    virtual ~WindowOpener() = default;
    virtual void store(Action action) = 0;
    virtual bool hasOpener() const = 0;
    // The stored action (empty when none is stored).
    virtual Action action() const = 0;
    // Opens the window through the stored action; nothing when none is stored.
    virtual void open(const std::string& windowId) = 0;
};

// Keeps the stored action.
class StoredWindowOpener final : public WindowOpener {
public:
    void store(Action action) override { action_ = std::move(action); }
    bool hasOpener() const override { return static_cast<bool>(action_); }
    Action action() const override { return action_; }
    void open(const std::string& windowId) override {
        if (action_) action_(windowId);
    }

private:
    Action action_;
};

// How windows are opened from outside: switch to the regular policy, open
// the window through the stored opener (when it holds one), activate.
void openAppWindow(const std::string& windowId, AppActivation& activation, WindowOpener& opener);

}  // namespace Marrowfen
