#pragma once
// Whether the application may watch the session's keys and ask other
// applications for their focused element. Linux has no such permission
// (there is no session-wide key tap): never trusted, and not available.

namespace Marrowfen {

class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isTrusted() const = 0;
    // Whether this system has the permission at all.
    virtual bool isAvailable() const = 0;
};

class SystemAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isTrusted() const override { return false; }
    bool isAvailable() const override { return false; }
};

class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isTrusted() const override { return trusted; }
    bool isAvailable() const override { return available; }

    bool trusted = false;
    bool available = true;
};

}  // namespace Marrowfen
