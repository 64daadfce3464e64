#pragma once
// What the go-to panel shows: the typed path, the folder it is relative to,
// its completion with the highlighted match, the error line, and whether
// the user has typed since the panel was last filled in.
//
// Changing the text clears the error at once and recomputes the completion
// 0.05 s later on the scheduler (a newer change restarts the wait), so
// typing fast lists the folder once. Everything that uses the completion
// (tab(), move(), accept() through them, and reading completion() or
// selected()) first starts a refresh that is still waiting.
//
// The folder is listed off the UI thread, on the reading executor, so a
// slow or hung mount never stops the panel. Each refresh is a job with its
// own id; only the newest job's result is stored, so a listing that comes
// back after the text changed again is dropped. While a listing runs the
// completion keeps what it had (the selection is cleared), and tab() and
// move() do nothing with it: they act only on the completion of the current
// text, once it has come back.

#include "Marrowfen/Desktop/Executor.h"
#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/base/Observable.h"
#include "MarrowfenKit/PathCompleter.h"
#include "Platform/FileURL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Marrowfen {

class GoToState {
public:
    // The most matches listed.
    static constexpr int completionLimit = 60;
    // The wait between a change of the text and its completion.
    static constexpr Duration refreshDelay{50};

    // Completes a text against the disk; runs on a worker thread.
    using Complete = std::function<MarrowfenKit::PathCompletion(const std::string& text,
                                                                const std::optional<Platform::FileURL>& base)>;

    // `home` is the user's home folder; `scheduler` times the refresh;
    // `reader` runs the listings; `complete` lists (PathCompleter with
    // `home` and `completionLimit` unless given).
    GoToState(std::string home, Scheduler& scheduler, Executor& reader, Complete complete = {});
    ~GoToState();

    const std::string& text() const { return text_.get(); }
    // The text of the field. A different text clears the error and
    // schedules a refresh; an equal one changes nothing.
    void setText(std::string text);

    const std::optional<Platform::FileURL>& base() const { return base_.get(); }
    // The newest completion that came back (a waiting refresh starts
    // first); an older text's while a listing runs.
    const std::optional<MarrowfenKit::PathCompletion>& completion();
    // The highlighted match, an index into completion()'s matches (a waiting
    // refresh starts first). It may lie outside them; users check.
    std::optional<int> selected();
    const std::optional<std::string>& error() const { return error_.get(); }
    void setError(std::optional<std::string> error) { error_.set(std::move(error)); }

    // Set when the user types, tabs or picks an entry; not observed.
    bool typed = false;

    // Starts a show: `base` and an empty selection and error, not typed;
    // with a folder its path fills the text (see apply()), without one the
    // text is emptied. The completion is kept until the text changes.
    void reset(const std::optional<Platform::FileURL>& base);
    // Puts `folder` in the text as "~/…/" (or its path and a slash; "/"
    // stays "/") and makes it the base when there is none, unless the user
    // has typed a text that is still there.
    void apply(const Platform::FileURL& folder);
    // Starts listing the completion of the text now and clears the
    // selection; the completion changes when the listing comes back.
    void refresh();
    // Tab: the selected match, else the completed text, else the only match
    // (nothing while a listing runs).
    void tab();
    // Replaces the last component of the text with the entry's name (and a
    // "/" for a folder); the completion then lists the new text.
    void accept(const MarrowfenKit::PathEntry& entry);
    // Moves the highlight by `step` matches, wrapping round at both ends;
    // with none highlighted, down starts at the first, up at the last
    // (nothing while a listing runs).
    void move(int step);

    // Observers of the observed values; each runs after a change.
    Subscription observeText(std::function<void(const std::string&)> observer);
    Subscription observeCompletion(std::function<void(const std::optional<MarrowfenKit::PathCompletion>&)> observer);
    Subscription observeSelected(std::function<void(const std::optional<int>&)> observer);
    Subscription observeError(std::function<void(const std::optional<std::string>&)> observer);

    // Whether a refresh is waiting for its time.
    bool refreshPending() const { return pendingRefresh_.isPending(); }
    // Whether a listing started and its result has not come back yet.
    bool isListing() const { return listing_; }

private:
    void refreshIfPending();

    std::string home_;
    Scheduler& scheduler_;
    Executor& reader_;
    Complete complete_;
    Observable<std::string> text_;
    Observable<std::optional<Platform::FileURL>> base_;
    Observable<std::optional<MarrowfenKit::PathCompletion>> completion_;
    Observable<std::optional<int>> selected_;
    Observable<std::optional<std::string>> error_;
    ScheduledTask pendingRefresh_;
    std::uint64_t listingJob_ = 0;  // the newest refresh's id
    bool listing_ = false;
    std::unique_ptr<QObject> context_;  // receives listings while the state lives
};

}  // namespace Marrowfen
