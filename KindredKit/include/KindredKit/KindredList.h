#pragma once
// The list model between the feed machinery and a list view.
//
// A host describes itself with a KindredConfig; a KindredList turns it and
// a KindredLoader into the entries a view shows. A new list fills itself at
// once from the process-wide memory copy, else the cache file, else the copy
// in the resource bundle; refresh() then fetches from the network at most
// once a day, off the main thread, and shows the fresh feed.
//
// The model is plain C++: a view subscribes to changes and reads apps() and
// source(). Lists are created, read and changed on the main thread only.
//
// Errors: none reach the host; a refresh that fails keeps the entries shown.

#include "KindredKit/KindredFeed.h"
#include "KindredKit/KindredLoader.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KindredKit {

// How the host is sold: outside the App Store (direct) every entry may be
// listed.
enum class Distribution { appStore, direct };
// Whether the list may fetch the feed from the network.
enum class NetworkUse { denied, allowed };

struct KindredConfig {
    // `utmSource` defaults to `thisApp` when absent.
    KindredConfig(std::string thisApp, std::optional<std::string> utmSource, Distribution distribution,
                  std::optional<std::string> bundleID, NetworkUse network);

    std::string thisApp;                  // the host's own entry id; never listed
    std::string utmSource;                // campaign source of links to the maker's site
    bool isDirect;                        // sold outside the App Store: every entry may be listed
    std::optional<std::string> bundleID;  // an entry with this bundleId is never listed
    bool allowsNetwork;                   // whether refresh() may fetch

    friend bool operator==(const KindredConfig&, const KindredConfig&) = default;
};

// Posts a task to the main thread. The view supplies it (Qt: a queued call
// on the GUI thread); it may drop the task when the main loop has ended.
using MainThreadPoster = std::function<void(std::function<void()>)>;

// Ends a subscription when destroyed; safe to outlive its list.
class KindredSubscription {
public:
    KindredSubscription() = default;
    KindredSubscription(KindredSubscription&&) noexcept = default;
    KindredSubscription& operator=(KindredSubscription&& other) noexcept;
    ~KindredSubscription();

private:
    friend class KindredList;
    struct Observers;
    KindredSubscription(std::weak_ptr<Observers> observers, std::size_t id)
        : observers_(std::move(observers)), id_(id) {}
    std::weak_ptr<Observers> observers_;
    std::size_t id_ = 0;
};

class KindredList {
public:
    struct Memory {
        KindredFeed feed;
        KindredSource source;
        friend bool operator==(const Memory&, const Memory&) = default;
    };

    // Whether a list shares the process-wide memory copy of the feed.
    enum class MemoryCopy { unused, used };

    // Builds and fills the list; may read two files on the calling thread.
    // With MemoryCopy::used, a memory copy is used without reading any file,
    // and what the files gave becomes the memory copy.
    KindredList(KindredConfig config, KindredLoader loader, MemoryCopy memoryCopy);
    KindredList(const KindredList&) = delete;
    KindredList& operator=(const KindredList&) = delete;
    ~KindredList();

    const std::vector<KindredEntry>& apps() const { return apps_; }
    KindredSource source() const { return source_; }
    const KindredConfig& config() const { return config_; }
    // The hosts whose links the list's loader accepts (a view tests links
    // against the same ones).
    const KindredHosts& hosts() const { return loader_.hosts; }

    // Calls `onChange` on the main thread after apps() or source() changed.
    [[nodiscard]] KindredSubscription subscribe(std::function<void()> onChange);

    // Shows a feed: apps() becomes the visible entries, then source().
    void apply(const KindredFeed& feed, KindredSource source);

    // The entries to show, in the given order: not the host itself (by id or
    // by bundle identifier), and in a build that is not direct only those on
    // the App Store's web host.
    static std::vector<KindredEntry> visible(const std::vector<KindredEntry>& entries, const KindredConfig& config,
                                             const KindredHosts& hosts = KindredHosts::standard());

    // Fetches when the loader says a refresh is due, on a background thread,
    // and back on the main thread (through `post`) shows a new feed with
    // source `network` and keeps it as the memory copy with source `cache`.
    // `done` is called on the main thread when the refresh has ended. Returns
    // at once (without calling `done`) when the network is not allowed. A
    // refresh that outlives its list still updates the memory copy.
    void refresh(MainThreadPoster post, std::function<void()> done = {});

    // The process-wide memory copy of the last feed (main thread only).
    static const std::optional<Memory>& memory();
    static void clearMemory();

private:
    void notify();

    KindredConfig config_;
    KindredLoader loader_;
    std::vector<KindredEntry> apps_;
    KindredSource source_ = KindredSource::none;
    std::shared_ptr<KindredSubscription::Observers> observers_;
    // Lets a refresh that ends after the list is gone find that out.
    std::shared_ptr<KindredList*> anchor_;
};

// Whether the host may use the network.
namespace KindredNetwork {

// True when not sandboxed or allowed to be a network client.
constexpr bool allowed(bool sandboxed, bool networkClient) {
    return !sandboxed || networkClient;
}

// The answer for this process, worked out once. Linux processes carry no
// sandbox entitlements, so they count as not sandboxed.
bool allowedByEntitlements();

}  // namespace KindredNetwork

}  // namespace KindredKit
