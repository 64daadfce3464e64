#include "Marrowfen/panels/SizePanel.h"

#include "Marrowfen/Desktop/Pasteboard.h"
#include "Marrowfen/panels/FloatingPanel.h"
#include "Marrowfen/panels/SizeView.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Marrowfen {

using MarrowfenKit::SizeResult;
using Platform::FileURL;

// Counts the workers still running, for the wait at quit. Results go back
// to the panel through its guarded poster, which drops them once the panel
// is gone.
struct SizePanel::Inbox {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
};

struct SizePanel::Worker {
    std::uint64_t job;
    std::shared_ptr<std::atomic<bool>> stop;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;
};

void SizeState::replace(std::vector<SizeResult> results) {
    total_ = 0;
    for (const SizeResult& r : results) total_ += r.allocated;
    results_.set(std::move(results));
}

void SizeState::store(std::size_t index, SizeResult result) {
    // One result changes: the total moves by its difference, so storing
    // costs the same however many items there are.
    const std::int64_t before = results_.get()[index].allocated;
    total_ += result.allocated - before;
    results_.modify([&](std::vector<SizeResult>& all) { all[index] = std::move(result); });
}

SizePanel::SizePanel(Pasteboard& pasteboard, const Screens& screens, Measure measure,
                     std::chrono::milliseconds quitWait)
    : pasteboard_(pasteboard),
      screens_(screens),
      measure_(std::move(measure)),
      quitWait_(quitWait),
      inbox_(std::make_shared<Inbox>()),
      poster_(this) {}

SizePanel::~SizePanel() {
    stopAll();
}

void SizePanel::stopAll() {
    currentJob_ = 0;
    for (const auto& worker : workers_) worker->stop->store(true);
    {
        // A worker stuck in the kernel (a hung mount) is left behind after
        // the wait; it holds nothing of the panel.
        std::unique_lock lock(inbox_->mutex);
        inbox_->changed.wait_for(lock, quitWait_, [this] { return inbox_->running == 0; });
    }
    for (const auto& worker : workers_) {
        if (worker->done->load()) {
            worker->thread.join();
        } else {
            worker->thread.detach();
        }
    }
    workers_.clear();
}

int SizePanel::runningWorkers() const {
    std::lock_guard lock(inbox_->mutex);
    return inbox_->running;
}

void SizePanel::retireJob() {
    for (const auto& worker : workers_) {
        if (worker->job == currentJob_) worker->stop->store(true);
    }
    currentJob_ = 0;
}

void SizePanel::reapFinishedWorkers() {
    std::erase_if(workers_, [](const std::unique_ptr<Worker>& worker) {
        if (!worker->done->load()) return false;
        worker->thread.join();
        return true;
    });
}

void SizePanel::show(std::vector<FileURL> urls) {
    retireJob();
    reapFinishedWorkers();

    std::vector<SizeResult> placeholders;
    placeholders.reserve(urls.size());
    for (const FileURL& url : urls) placeholders.emplace_back(url);
    state_.replace(std::move(placeholders));
    state_.setWorking(true);

    if (!panel_) {
        view_ = new SizeView(state_, {[this] { copyResults(); }, [this] { close(); }});
        panel_ = std::make_unique<FloatingPanel>(view_, screens_);
        panel_->setObjectName(QStringLiteral("sizePanel"));
    }
    panel_->present();

    auto worker = std::make_unique<Worker>();
    worker->job = currentJob_ = ++lastJob_;
    worker->stop = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(inbox_->mutex);
        ++inbox_->running;
    }
    worker->thread = std::thread([job = worker->job, stop = worker->stop, done = worker->done, inbox = inbox_,
                                  poster = poster_, panel = this, measure = measure_, urls = std::move(urls)] {
        const MarrowfenKit::FolderSize::CancellationTest cancelled = [stop] { return stop->load(); };
        for (std::size_t index = 0; index < urls.size() && !stop->load(); ++index) {
            SizeResult result = measure(urls[index], cancelled);
            if (stop->load()) break;
            // Runs only while the panel lives; never touched here.
            poster.post([panel, job, index, result = std::move(result)]() mutable {
                panel->receive(job, index, std::move(result));
            });
        }
        if (!stop->load()) poster.post([panel, job] { panel->finished(job); });
        std::lock_guard lock(inbox->mutex);
        done->store(true);
        --inbox->running;
        inbox->changed.notify_all();
    });
    workers_.push_back(std::move(worker));
}

void SizePanel::receive(std::uint64_t job, std::size_t index, SizeResult result) {
    if (job != currentJob_ || index >= state_.results().size()) return;
    state_.store(index, std::move(result));
}

void SizePanel::finished(std::uint64_t job) {
    if (job != currentJob_) return;
    state_.setWorking(false);
    reapFinishedWorkers();
}

void SizePanel::close() {
    retireJob();
    if (panel_) panel_->hide();
}

std::string SizePanel::resultsText(const std::vector<SizeResult>& results) {
    std::string text;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const SizeResult& result = results[i];
        if (i > 0) text += '\n';
        text += result.url.lastPathComponent();
        text += '\t';
        text += MarrowfenKit::FolderSize::text(result.allocated);
    }
    return text;
}

void SizePanel::copyResults() {
    pasteboard_.writeText(resultsText(state_.results()));
}

}  // namespace Marrowfen
