#pragma once
// Synthetic keystrokes sent to one process. Linux cannot post keys to
// another application: the system form creates no event and posts nothing.
// Never throws: a key that was not posted is the answer false.

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <vector>

namespace Marrowfen {

struct SyntheticKeyEvent {
    enum class Phase { down, up };

    std::uint16_t keyCode = 0;
    Phase phase = Phase::down;
    std::uint64_t flags = 0;     // exactly these modifier flags
    std::uint32_t userData = 0;  // the event source's user-data field

    friend bool operator==(const SyntheticKeyEvent&, const SyntheticKeyEvent&) = default;
};

class KeyPoster {
public:
    virtual ~KeyPoster() = default;
    // Creates the event and posts it to `pid`; false when the event could
    // not be created (nothing was posted).
    virtual bool post(const SyntheticKeyEvent& event, pid_t pid) = 0;
};

class SystemKeyPoster final : public KeyPoster {
public:
    bool post(const SyntheticKeyEvent&, pid_t) override { return false; }
};

// Logs the posted events; phases in `failing` are not created.
class FakeKeyPoster final : public KeyPoster {
public:
    struct Posted {
        SyntheticKeyEvent event;
        pid_t pid;
        friend bool operator==(const Posted&, const Posted&) = default;
    };

    bool post(const SyntheticKeyEvent& event, pid_t pid) override {
        if (failing.count(event.phase) != 0) return false;
        posted.push_back({event, pid});
        return true;
    }

    std::vector<Posted> posted;
    std::set<SyntheticKeyEvent::Phase> failing;
};

}  // namespace Marrowfen
