#pragma once
// The application's place among the desktop's applications: whether it shows
// as a regular application (windows open) or only as its tray/menu item, and
// bringing it to the front.

namespace Marrowfen {

enum class ActivationPolicy { regular, accessory };

class AppActivation {
public:
    virtual ~AppActivation() = default;
    virtual void setPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy policy() const = 0;
    // Brings the application's windows to the front and gives it focus.
    virtual void activate() = 0;
};

// Linux has no activation policy: it is remembered only. Nor does it
// activate an application as a whole: each window the application shows
// raises and activates itself, so activate() leaves the other windows where
// they are (raising them all would bring the main window up behind the
// go-to panel or the About panel).
class SystemAppActivation final : public AppActivation {
public:
    void setPolicy(ActivationPolicy policy) override { policy_ = policy; }
    ActivationPolicy policy() const override { return policy_; }
    void activate() override;

private:
    ActivationPolicy policy_ = ActivationPolicy::accessory;
};

}  // namespace Marrowfen
