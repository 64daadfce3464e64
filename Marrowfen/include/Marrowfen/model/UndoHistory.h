#pragma once
// The undo history: the log of undoable changes, observed like any other
// value (every change of the log notifies), and a second line of news for
// whoever must look again at the files once an undo has run: undone()
// tells the subscribers of observeUndone() after a reversal has finished on
// the file-work queue, whatever it managed. UI thread only.

#include "Marrowfen/base/Observable.h"
#include "MarrowfenKit/UndoLog.h"

#include <functional>
#include <string>

namespace Marrowfen {

class UndoHistory : public Observable<MarrowfenKit::UndoLog> {
public:
    // Appends an entry.
    void record(std::string title, MarrowfenKit::FileChange change) {
        modify([&](MarrowfenKit::UndoLog& log) { log.record(std::move(title), std::move(change)); });
    }

    // Calls `observer` after every finished undo, until the subscription
    // ends.
    Subscription observeUndone(std::function<void()> observer) {
        return undone_.observe([observer = std::move(observer)](const int&) { observer(); });
    }
    // An undo has finished: tells the subscribers.
    void undone() {
        undone_.modify([](int& count) { ++count; });
    }

private:
    Observable<int> undone_{0};  // how many undos finished
};

}  // namespace Marrowfen
