#pragma once
// The application's own minimal update framework. Its feed is one small
// JSON document, {"version": "1.2.0", "page": "https://…"}, at an address
// fixed when the program is built (none in this build). It reads the feed
// when started and then once a day, and speaks only when the feed names a
// newer version, offering its page. The check the user asks for reads the
// feed and answers in every case: the newer version's page, "You’re up to
// date", or "Couldn’t check for updates". Nothing here throws: a feed that
// cannot be read or checked is no answer, silent for the daily read and
// that alert for the user's check.

#include "KindredKit/KindredHTTP.h"
#include "Marrowfen/model/AppIdentity.h"
#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/update/FeedProbe.h"
#include "Marrowfen/update/UpdateFramework.h"
#include "Marrowfen/update/UpdatePrompts.h"
#include "Marrowfen/update/UpdateQueue.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Marrowfen {

// The feed's content, checked: a version of dot-separated numbers and an
// https page.
struct UpdateFeed {
    std::string version;
    std::string page;

    friend bool operator==(const UpdateFeed&, const UpdateFeed&) = default;
};

// The largest feed document read.
inline constexpr std::size_t maxUpdateFeedBytes = 64 * 1024;

// The feed in `text`; nothing when it is not a JSON object whose "version"
// is a text of dot-separated numbers ("1", "1.2.10") and whose "page" is a
// text holding an https URL with a host.
std::optional<UpdateFeed> parseUpdateFeed(std::string_view text);

// Whether `candidate` names a later version than `current`, comparing
// numbers part by part (a missing part counts as 0, so "1.2" equals
// "1.2.0"). A current version that is not dot-separated numbers (an empty
// one included) is older than any candidate.
bool isNewerVersion(std::string_view candidate, std::string_view current);

class BuiltInUpdateFramework final : public UpdateFramework {
public:
    // Reads the feed at the URL off the UI thread and calls `done` on the
    // UI thread with its checked content, or nothing when reading failed.
    using FeedReader = std::function<void(const std::string& url, std::function<void(std::optional<UpdateFeed>)> done)>;
    // Calls `tick` once per period from now on, on the UI thread, while the
    // handle it gives lives.
    using Repeater = std::function<ScheduledTask(std::chrono::milliseconds period, std::function<void()> tick)>;

    static constexpr std::chrono::hours checkInterval{24};

    // The feed address this build was made with; nothing when it has none.
    static std::optional<std::string> builtInFeedURL();

    BuiltInUpdateFramework(std::optional<std::string> feedURL, AppIdentity identity, FeedReader read, Repeater repeat,
                           UpdatePrompts& prompts);

    void start() override;
    std::optional<std::string> feedURL() const override { return feedURL_; }
    void checkForUpdates() override;

private:
    enum class Asker { schedule, user };

    void read(Asker asker);
    void answer(const std::optional<UpdateFeed>& feed, bool userWaiting);

    std::optional<std::string> feedURL_;
    AppIdentity identity_;
    FeedReader read_;
    Repeater repeat_;
    UpdatePrompts& prompts_;
    ScheduledTask daily_;
    bool reading_ = false;
    bool userWaiting_ = false;
    bool offering_ = false;
};

// A FeedReader over a transport: GET with the probe's time-out, the body
// capped at maxUpdateFeedBytes, anything but status 200 a failure; run on
// the queue, the result handed to the UI thread through `context`.
BuiltInUpdateFramework::FeedReader queuedFeedReader(UpdateQueue& queue, QObject* context,
                                                    KindredKit::HTTPTransport transport,
                                                    std::chrono::milliseconds timeout = probeTimeout);

}  // namespace Marrowfen
