/*
 * Reads a small JSON feed that names a version and a web page, and offers that page when the
 * version is newer than the running one. Repeated reads and a user's check both go through read(),
 * which lets one run at a time. Its result ends in answer(), which keeps quiet about failures and
 * up-to-date results unless a user is waiting. queuedFeedReader makes a reader that does the
 * transfer and the parsing as one job on an UpdateQueue.
 */
#include "Marrowfen/update/BuiltInUpdateFramework.h"

#include "Platform/Json.h"

#include <QUrl>

#include <charconv>
#include <exception>
#include <vector>

#ifndef HALVANE_UPDATE_FEED_URL
#define HALVANE_UPDATE_FEED_URL ""
#endif

namespace Marrowfen {

namespace {

// The numbers of a dotted version; nothing when it is not one.
std::optional<std::vector<unsigned long>> versionParts(std::string_view text) {
    // "1.10" gives {1, 10}, while "1..2", "1." and "v1" give nothing.
    std::vector<unsigned long> parts;
    if (text.empty()) return std::nullopt;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        // After a trailing dot, start equals the text's size, which substr allows; the part is
        // then empty and refused below.
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // Nine digits make at most 999999999, which fits an unsigned long even where that has 32
        // bits.
        if (part.empty() || part.size() > 9) return std::nullopt;
        unsigned long value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops at the first character that is no digit, so "2b" is caught by comparing
        // the end.
        if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
        parts.push_back(value);
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// Strict parsing, https and a host are all required, since the page goes on to openPage when the
// user accepts.
bool isWebPage(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

}  // namespace

std::optional<UpdateFeed> parseUpdateFeed(std::string_view text) {
    if (text.size() > maxUpdateFeedBytes) return std::nullopt;
    const auto json = Platform::Json::parse(text);
    if (!json || !json->is_object()) return std::nullopt;
    auto version = Platform::Json::stringMember(*json, "version");
    auto page = Platform::Json::stringMember(*json, "page");
    // The version stays text but must already split into numbers, so a feed that is returned can
    // be compared.
    if (!version || !page || !versionParts(*version) || !isWebPage(*page)) return std::nullopt;
    return UpdateFeed{std::move(*version), std::move(*page)};
}

// Compares number by number from the left and counts missing ones as 0: "1.10" is newer than
// "1.9", and "1.2.0" is not newer than "1.2". An unreadable candidate is never newer; an
// unreadable current version is older than any readable candidate.
bool isNewerVersion(std::string_view candidate, std::string_view current) {
    const auto next = versionParts(candidate);
    if (!next) return false;
    const auto now = versionParts(current);
    if (!now) return true;
    const std::size_t length = std::max(next->size(), now->size());
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned long a = i < next->size() ? (*next)[i] : 0;
        const unsigned long b = i < now->size() ? (*now)[i] : 0;
        if (a != b) return a > b;
    }
    return false;
}

std::optional<std::string> BuiltInUpdateFramework::builtInFeedURL() {
    const std::string url = HALVANE_UPDATE_FEED_URL;
    if (url.empty()) return std::nullopt;
    return url;
}

BuiltInUpdateFramework::BuiltInUpdateFramework(std::optional<std::string> feedURL, AppIdentity identity,
                                               FeedReader read, Repeater repeat, UpdatePrompts& prompts)
    : feedURL_(std::move(feedURL)),
      identity_(std::move(identity)),
      read_(std::move(read)),
      repeat_(std::move(repeat)),
      prompts_(prompts) {}

void BuiltInUpdateFramework::start() {
    if (!feedURL_) return;
    // The first read comes at once; the repeater, if there is one, brings the later ones.
    read(Asker::schedule);
    if (repeat_) daily_ = repeat_(checkInterval, [this] { read(Asker::schedule); });
}

void BuiltInUpdateFramework::checkForUpdates() {
    if (!feedURL_) {
        prompts_.inform(UpdateTexts::failedTitle(), UpdateTexts::noFeedMessage(identity_.appName()));
        return;
    }
    read(Asker::user);
}

void BuiltInUpdateFramework::read(Asker asker) {
    // Set before the test below, so a check that joins a running read still gets its answer.
    if (asker == Asker::user) userWaiting_ = true;
    // One read at a time: a user's check during a scheduled read waits for
    // that read's answer.
    if (reading_) return;
    // Set before the call, so that a reader which answers before it returns leaves the flag
    // cleared.
    reading_ = true;
    read_(*feedURL_, [this](std::optional<UpdateFeed> feed) {
        reading_ = false;
        // Taken and cleared before answer() opens a prompt, so a check made during that prompt is
        // counted for its own read.
        const bool userWaiting = std::exchange(userWaiting_, false);
        answer(feed, userWaiting);
    });
}

void BuiltInUpdateFramework::answer(const std::optional<UpdateFeed>& feed, bool userWaiting) {
    const QString name = identity_.appName();
    const QString version = identity_.appVersion();
    if (!feed) {
        if (userWaiting) prompts_.inform(UpdateTexts::failedTitle(), UpdateTexts::failedMessage(name));
        return;
    }
    if (!isNewerVersion(feed->version, version.toStdString())) {
        if (userWaiting) prompts_.inform(UpdateTexts::upToDateTitle(), UpdateTexts::upToDateMessage(name, version));
        return;
    }
    // One offer on screen at a time; a scheduled read while it is open says
    // nothing more.
    if (offering_) return;
    offering_ = true;
    const auto choice =
        prompts_.offer(UpdateTexts::newVersionTitle(name),
                       UpdateTexts::newVersionMessage(name, QString::fromStdString(feed->version), version),
                       UpdateTexts::openPageButton(), UpdateTexts::laterButton());
    offering_ = false;
    if (choice == UpdatePrompts::Answer::accept) prompts_.openPage(feed->page);
}

// The returned reader holds the queue by reference, so the queue must outlive it. The job has its
// own copies of the address and the transport.
BuiltInUpdateFramework::FeedReader queuedFeedReader(UpdateQueue& queue, QObject* context,
                                                    KindredKit::HTTPTransport transport,
                                                    std::chrono::milliseconds timeout) {
    return [&queue, context, transport = std::move(transport), timeout](
               const std::string& url, std::function<void(std::optional<UpdateFeed>)> done) {
        queue.submit<std::optional<UpdateFeed>>(
            context,
            [url, transport, timeout](const std::atomic<bool>& abandon) -> std::optional<UpdateFeed> {
                KindredKit::HTTPRequest request;
                request.url = url;
                request.timeout = timeout;
                request.resourceTimeout = timeout;
                request.maxBodyBytes = maxUpdateFeedBytes;
                // A pointer to the flag, not its value, so that the transfer can notice a change
                // while it runs.
                request.abandon = &abandon;
                try {
                    const auto response = transport(request);
                    // Other success codes count as no feed too, a 204 for example.
                    if (response.status != 200) return std::nullopt;
                    return parseUpdateFeed(response.body);
                } catch (const std::exception&) {
                    // A failed transfer (TransportError) or one that ran out of
                    // memory: no feed, and the updater hears so.
                    return std::nullopt;
                }
            },
            std::move(done));
    };
}

}  // namespace Marrowfen
