#pragma once
// Observable values: the state that models hold and views watch.
//
//     Observable<int> count{0};
//     Subscription s = count.observe([](const int& now) { ... });
//     count.set(0);                       // equal: stored silently
//     count.set(1);                       // different: observers run
//     count.modify([](int& c) { c = 1; }); // in place: observers always run
//
// set() stores a value equal to the current one without telling anyone and
// notifies only when the value changed; a type without == notifies on every
// set(). modify() changes the value in place and always notifies. Observers
// run in the order they subscribed, on the thread that made the change (the
// UI thread, for every model of the application). An observer may subscribe
// or unsubscribe others, or itself, while it runs; one unsubscribed during a
// notification is not called after that.

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Marrowfen {

// Ends an observation when it is destroyed or reset(). Move-only; it may
// outlive what it observes.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Stops the observation now.
    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <class T>
class Observable {
public:
    using Observer = std::function<void(const T&)>;

    Observable() : value_() {}
    explicit Observable(T value) : value_(std::move(value)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return value_; }

    // Stores `value`; observers are told only when it differs from the old one.
    void set(T value) {
        if constexpr (std::equality_comparable<T>) {
            const bool changed = !(value == value_);
            value_ = std::move(value);
            if (changed) notify();
        } else {
            value_ = std::move(value);
            notify();
        }
    }

    // Changes the value in place with fn(T&), then always notifies.
    template <class Fn>
    void modify(Fn&& fn) {
        std::forward<Fn>(fn)(value_);
        notify();
    }

    // Calls `observer` with the new value after every notified change, until
    // the returned subscription ends.
    Subscription observe(Observer observer) {
        const std::uint64_t id = observers_->next++;
        observers_->byId.emplace(id, std::move(observer));
        return Subscription([weak = std::weak_ptr<Registry>(observers_), id] {
            if (auto registry = weak.lock()) registry->byId.erase(id);
        });
    }

private:
    struct Registry {
        std::uint64_t next = 0;
        std::map<std::uint64_t, Observer> byId;
    };

    void notify() {
        // Keep the registry alive and walk a snapshot of ids, so observers may
        // subscribe and unsubscribe while they run.
        const std::shared_ptr<Registry> registry = observers_;
        std::vector<std::uint64_t> ids;
        ids.reserve(registry->byId.size());
        for (const auto& entry : registry->byId) ids.push_back(entry.first);
        for (const std::uint64_t id : ids) {
            const auto found = registry->byId.find(id);
            if (found == registry->byId.end()) continue;
            const Observer observer = found->second;  // a copy: it may unsubscribe itself
            observer(value_);
        }
    }

    T value_;
    std::shared_ptr<Registry> observers_ = std::make_shared<Registry>();
};

}  // namespace Marrowfen
