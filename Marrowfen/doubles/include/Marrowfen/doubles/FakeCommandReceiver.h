#pragma once
// A command receiver for tests: delivers the messages a test hands it.

#include "Marrowfen/Desktop/CommandReceiver.h"

#include <deque>

namespace Marrowfen {

// deliver() plays an arriving message (same waiting rule as the real one).
class FakeCommandReceiver final : public CommandReceiver {
public:
    void setHandler(Handler handler) override;
    void deliver(const Platform::CommandChannel::Message& message);
    int waitingCount() const { return static_cast<int>(waiting_.size()); }

private:
    Handler handler_;
    std::deque<Platform::CommandChannel::Message> waiting_;
};

}  // namespace Marrowfen
