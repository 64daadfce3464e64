#pragma once
// Showing items in the file manager without a window per command. A flood
// of commands (thousands of New File commands from a script) would
// otherwise reveal every new item on its own: one ShowItems call or, with
// no file manager on the bus, one xdg-open per command.
//
// The first reveal after a quiet spell goes out at once. Reveals that
// arrive while one was made recently are gathered and go out together,
// one call per folder (and file manager), once `quiet` has passed without another, or
// `longest` after the first of them at the latest. UI thread only.
//
// Nothing here throws.

#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/Desktop/Workspace.h"
#include "MarrowfenKit/CommandOrigin.h"
#include "Platform/FileURL.h"

#include <chrono>
#include <vector>

namespace Marrowfen {

class RevealBatch {
public:
    static constexpr Duration quiet{300};
    static constexpr Duration longest{2000};

    RevealBatch(Workspace& workspace, Scheduler& scheduler) : workspace_(workspace), scheduler_(scheduler) {}
    RevealBatch(const RevealBatch&) = delete;
    RevealBatch& operator=(const RevealBatch&) = delete;

    // Shows `urls` selected in their folders, now or with the next batch,
    // in the file manager the command came from.
    void reveal(const std::vector<Platform::FileURL>& urls,
                MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown);
    // Reveals gathered and not yet made.
    std::size_t waitingCount() const;

private:
    struct Folder {
        Platform::FileURL folder;
        MarrowfenKit::CommandOrigin origin;
        std::vector<Platform::FileURL> items;
    };
    static void gather(std::vector<Folder>& folders, const std::vector<Platform::FileURL>& urls,
                       MarrowfenKit::CommandOrigin origin);
    void show(const std::vector<Folder>& folders);
    void schedule();
    void due();

    Workspace& workspace_;
    Scheduler& scheduler_;
    bool recent_ = false;  // a reveal went out, or arrived, less than `quiet` ago
    std::vector<Folder> waiting_;
    std::chrono::steady_clock::time_point lastArrival_;
    std::chrono::steady_clock::time_point waitingSince_;
    ScheduledTask task_;
};

}  // namespace Marrowfen
