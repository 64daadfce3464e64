#pragma once
// Command URLs from the file-manager extension, handed to the UI thread.
//
// The handler runs on the UI thread, once per message, in arrival order.
// Messages that arrive before a handler is set wait, in order, and are
// handed over when it is set. Nothing here throws or reports: a connection
// refused or not carrying a command line is dropped unread by the handler.

#include "Platform/CommandChannel.h"

#include <chrono>
#include <functional>
#include <memory>

namespace Marrowfen {

class CommandReceiver {
public:
    using Handler = std::function<void(const Platform::CommandChannel::Message&)>;

    virtual ~CommandReceiver() = default;
    // Sets (or replaces) the handler; waiting messages go to it at once.
    virtual void setHandler(Handler handler) = 0;
};

// A thread of its own serves the listener (CommandChannel::Server): it
// reads every sender side by side, so one that connects and stalls delays
// no other, and gives each `readLimit` to deliver its line. It sleeps until
// a sender connects or the receiver is destroyed (which stops and joins it
// at once): an idle application is never woken by it. Until a listener is
// attached it receives nothing. Make and use on the UI thread.
class ChannelCommandReceiver final : public CommandReceiver {
public:
    explicit ChannelCommandReceiver(std::chrono::milliseconds readLimit = std::chrono::seconds(2));
    ~ChannelCommandReceiver() override;

    // Starts receiving on `listener` (once; a second call is ignored).
    void attach(Platform::CommandChannel::Listener listener);
    bool isAttached() const;
    // How many messages the receiving thread has taken in and handed to
    // the UI thread so far (any thread). A message counts once it is on its
    // way, before the UI thread has run its handler.
    int receivedCount() const;

    void setHandler(Handler handler) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace Marrowfen
