/*
 * Turns the path being typed into a list of completions and keeps track of the highlighted one. A
 * changed text goes through setText, which schedules a refresh; the refresh runs the completer on
 * the reader and stores its answer for the observers. Reading the completion or selection, or
 * pressing Tab or an arrow, starts a waiting refresh at once. While a listing is under way, tab
 * and move do nothing, because the stored matches may belong to an older text.
 */
#include "Marrowfen/panels/GoToState.h"

#include "MarrowfenKit/PathStyle.h"

namespace Marrowfen {

using MarrowfenKit::PathCompleter;
using MarrowfenKit::PathCompletion;
using MarrowfenKit::PathEntry;

GoToState::GoToState(std::string home, Scheduler& scheduler, Executor& reader, Complete complete)
    : home_(std::move(home)),
      scheduler_(scheduler),
      reader_(reader),
      complete_(std::move(complete)),
      context_(std::make_unique<QObject>()) {
    if (!complete_) {
        complete_ = [completer = PathCompleter(home_, completionLimit)](const std::string& text,
                                                                        const std::optional<Platform::FileURL>& base) {
            return completer.complete(text, base);
        };
    }
}

GoToState::~GoToState() = default;

// An equal text returns early: it schedules no listing and leaves the error standing.
void GoToState::setText(std::string text) {
    if (text == text_.get()) return;
    // Known to differ: stored and announced without comparing again.
    text_.modify([&](std::string& current) { current = std::move(text); });
    error_.set(std::nullopt);
    pendingRefresh_ = scheduler_.after(refreshDelay, [this] { refresh(); });
}

const std::optional<PathCompletion>& GoToState::completion() {
    refreshIfPending();
    return completion_.get();
}

std::optional<int> GoToState::selected() {
    refreshIfPending();
    return selected_.get();
}

void GoToState::refreshIfPending() {
    if (pendingRefresh_.isPending()) refresh();
}

void GoToState::reset(const std::optional<Platform::FileURL>& base) {
    base_.set(base);
    typed = false;
    selected_.set(std::nullopt);
    error_.set(std::nullopt);
    if (base) {
        apply(*base);
    } else {
        setText(std::string());
    }
}

// A folder that arrives late must not overwrite what the user typed, but an emptied field may be
// filled again.
void GoToState::apply(const Platform::FileURL& folder) {
    if (typed && !text_.get().empty()) return;
    if (!base_.get()) base_.set(folder);
    std::string shown = MarrowfenKit::tildePath(folder.path(), home_);
    // The closing slash makes the text name the folder's contents: "~/Music" becomes "~/Music/",
    // an empty path becomes "/", and "/" stays as it is.
    if (shown != "/" && (shown.empty() || shown.back() != '/')) shown += '/';
    setText(std::move(shown));
    typed = false;
}

void GoToState::refresh() {
    // Cancelled before anything is announced: an observer that reads selected() from here would
    // otherwise find the refresh pending and start it again.
    pendingRefresh_.cancel();
    const std::uint64_t job = ++listingJob_;
    listing_ = true;
    selected_.set(std::nullopt);
    // The work gets copies of the text, base and completer, so it reads nothing of this object
    // from the other thread.
    runThen(
        reader_, context_.get(),
        [complete = complete_, text = text_.get(), base = base_.get()] { return complete(text, base); },
        [this, job](PathCompletion result) {
            if (job != listingJob_) return;  // the text changed again meanwhile
            listing_ = false;
            completion_.set(std::move(result));
            selected_.set(std::nullopt);
        });
}

void GoToState::accept(const PathEntry& entry) {
    typed = true;
    std::string name = entry.name;
    // With the slash, the text now points into the folder, so the next listing shows what it
    // holds.
    if (entry.isDirectory) name += '/';
    setText(PathCompleter::replacingLastComponent(text_.get(), name));
}

void GoToState::tab() {
    typed = true;
    refreshIfPending();
    const auto& current = completion_.get();
    // A refresh started just above leaves listing_ set until its answer is in, so this Tab may
    // only start the listing.
    if (listing_ || !current) return;
    const auto& matches = current->matches;
    if (const auto index = selected_.get(); index && *index >= 0 && *index < static_cast<int>(matches.size())) {
        accept(PathEntry(matches[static_cast<size_t>(*index)]));
    } else if (current->completed) {
        setText(std::string(*current->completed));
    } else if (matches.size() == 1) {
        accept(PathEntry(matches.front()));
    }
}

void GoToState::move(int step) {
    refreshIfPending();
    const auto& current = completion_.get();
    if (listing_ || !current || current->matches.empty()) return;
    const int n = static_cast<int>(current->matches.size());
    // With nothing highlighted, the start lies just outside the list: of 5 matches, +1 gives (-1 +
    // 1) = 0, the first, and -1 gives (5 - 1) = 4, the last.
    const int start = selected_.get().value_or(step <= 0 ? n : -1);
    // Wraps for any step, also one larger than the list.
    selected_.set(((start + step) % n + n) % n);
}

Subscription GoToState::observeText(std::function<void(const std::string&)> observer) {
    return text_.observe(std::move(observer));
}

Subscription GoToState::observeCompletion(std::function<void(const std::optional<PathCompletion>&)> observer) {
    return completion_.observe(std::move(observer));
}

Subscription GoToState::observeSelected(std::function<void(const std::optional<int>&)> observer) {
    return selected_.observe(std::move(observer));
}

Subscription GoToState::observeError(std::function<void(const std::optional<std::string>&)> observer) {
    return error_.observe(std::move(observer));
}

}  // namespace Marrowfen
