/*
 * Keeps the entries one host program may show, filtered from a feed, and tells subscribers when
 * they change. A new list starts from the process-wide memory copy or, failing that, from its
 * loader. refresh() fetches on a queue thread and posts the result back, where it updates the
 * list, if it still exists, and the memory copy. The memory copy has no lock and relies on being
 * touched from the main thread alone.
 */
#include "KindredKit/KindredList.h"

#include "KindredKit/KindredURL.h"
#include "RefreshQueue.h"

#include <map>
#include <system_error>

namespace KindredKit {

// The list owns this and subscriptions refer to it weakly, so a subscription may outlive its list.
// Ids are not reused, and the map's order makes callbacks run in order of subscription.
struct KindredSubscription::Observers {
    std::size_t nextId = 1;
    std::map<std::size_t, std::function<void()>> callbacks;
};

KindredSubscription& KindredSubscription::operator=(KindredSubscription&& other) noexcept {
    if (this != &other) {
        // The callback held so far is removed first; otherwise it would stay registered with
        // nothing left to remove it.
        if (auto observers = observers_.lock()) observers->callbacks.erase(id_);
        observers_ = std::move(other.observers_);
        id_ = other.id_;
        other.observers_.reset();
    }
    return *this;
}

KindredSubscription::~KindredSubscription() {
    if (auto observers = observers_.lock()) observers->callbacks.erase(id_);
}

// The parameter thisApp is copied into its member and then moved from when no source is given, so
// the member thisApp must be declared before utmSource.
KindredConfig::KindredConfig(std::string thisApp, std::optional<std::string> utmSource, Distribution distribution,
                             std::optional<std::string> bundleID, NetworkUse network)
    : thisApp(thisApp),
      utmSource(utmSource ? std::move(*utmSource) : std::move(thisApp)),
      isDirect(distribution == Distribution::direct),
      bundleID(std::move(bundleID)),
      allowsNetwork(network == NetworkUse::allowed) {}

namespace {

// Touched only on the main thread: by list initializers and by the main
// thread half of refresh().
std::optional<KindredList::Memory>& memoryStorage() {
    static std::optional<KindredList::Memory> memory;
    return memory;
}

}  // namespace

const std::optional<KindredList::Memory>& KindredList::memory() {
    return memoryStorage();
}
void KindredList::clearMemory() {
    memoryStorage().reset();
}

KindredList::KindredList(KindredConfig config, KindredLoader loader, MemoryCopy memoryCopy)
    : config_(std::move(config)),
      loader_(std::move(loader)),
      observers_(std::make_shared<KindredSubscription::Observers>()),
      anchor_(std::make_shared<KindredList*>(this)) {
    const bool useMemory = memoryCopy == MemoryCopy::used;
    if (useMemory && memoryStorage()) {
        const Memory memory = *memoryStorage();
        // Memory holds the unfiltered feed, so lists with different configurations can share it.
        apply(memory.feed, memory.source);
        return;
    }
    auto [feed, source] = loader_.current();
    if (!feed) return;
    apply(*feed, source);
    // The feed is moved only now, after apply() has read it.
    if (useMemory) memoryStorage() = Memory{std::move(*feed), source};
}

// Destroying anchor_ is what tells a refresh still under way that the list is gone.
KindredList::~KindredList() = default;

KindredSubscription KindredList::subscribe(std::function<void()> onChange) {
    // The callback lasts as long as the returned subscription; dropping that at once unsubscribes.
    const std::size_t id = observers_->nextId++;
    observers_->callbacks.emplace(id, std::move(onChange));
    return KindredSubscription(observers_, id);
}

void KindredList::notify() {
    // Copied first: an observer may subscribe or unsubscribe while called.
    std::vector<std::size_t> ids;
    for (const auto& [id, callback] : observers_->callbacks) ids.push_back(id);
    // A callback may destroy the list; from here on the loop uses only locals.
    auto keep = observers_;
    for (std::size_t id : ids) {
        auto it = keep->callbacks.find(id);
        if (it == keep->callbacks.end()) continue;
        // Called through a copy, because a callback that ends its own subscription erases the
        // stored function while it runs.
        auto callback = it->second;
        callback();
    }
}

void KindredList::apply(const KindredFeed& feed, KindredSource source) {
    // Filtering before comparing means that a feed change touching only hidden entries notifies
    // nobody.
    auto apps = visible(feed.apps, config_, loader_.hosts);
    // Assigning equal values does not notify.
    if (apps == apps_ && source == source_) return;
    apps_ = std::move(apps);
    source_ = source;
    notify();
}

std::vector<KindredEntry> KindredList::visible(const std::vector<KindredEntry>& entries, const KindredConfig& config,
                                               const KindredHosts& hosts) {
    std::vector<KindredEntry> shown;
    for (const KindredEntry& entry : entries) {
        if (entry.id == config.thisApp) continue;
        // Both sides need a bundle identifier; two missing ones are not a match.
        if (config.bundleID && entry.bundleId && *config.bundleID == *entry.bundleId) continue;
        if (!config.isDirect && !entry.isAppStore(hosts)) continue;
        shown.push_back(entry);
    }
    return shown;
}

void KindredList::refresh(MainThreadPoster post, std::function<void()> done) {
    if (!config_.allowsNetwork) return;
    std::weak_ptr<KindredList*> anchor = anchor_;
    // `done` is copied, not moved, because the handler below still needs it if submit() throws.
    // The job has its own copy of the loader and so does not depend on the list.
    auto job = [loader = loader_, anchor, post = std::move(post), done]() mutable {
        auto feed = loader.refreshIfDue();
        post([feed = std::move(feed), anchor, done = std::move(done)] {
            if (feed) {
                if (auto list = anchor.lock()) (*list)->apply(*feed, KindredSource::network);
                // Updated even when the list is gone. Later lists get a stored copy, hence the
                // source "cache", while this list reports "network".
                memoryStorage() = Memory{*feed, KindredSource::cache};
            }
            if (done) done();
        });
    };
    try {
        Detail::refreshQueue().submit(std::move(job));
    } catch (const std::system_error&) {
        // No thread for the refresh: it ends at once with nothing new.
        if (done) done();
    }
}

namespace KindredNetwork {

bool allowedByEntitlements() {
    // Entitlements do not exist on Linux: no process is sandboxed by them.
    static const bool answer = allowed(/*sandboxed=*/false, /*networkClient=*/false);
    return answer;
}

}  // namespace KindredNetwork

}  // namespace KindredKit
