/*
 * Measures the chosen items one after another on the reading executor and shows the sizes as they
 * come in. show fills the state with a placeholder for each item, presents the panel and starts
 * measureFrom, which stores a result by index and then calls itself for the next item. A new show,
 * close or stopAll cancels the current job, and with it the rest of the chain.
 */
#include "Marrowfen/panels/SizePanel.h"

#include "Marrowfen/Desktop/Pasteboard.h"
#include "Marrowfen/panels/FloatingPanel.h"
#include "Marrowfen/panels/SizeView.h"

namespace Marrowfen {

using MarrowfenKit::SizeResult;
using Platform::FileURL;

void SizeState::replace(std::vector<SizeResult> results) {
    total_ = 0;
    for (const SizeResult& r : results) total_ += r.allocated;
    results_.set(std::move(results));
}

void SizeState::store(std::size_t index, SizeResult result) {
    // One result changes: the total moves by its difference, so storing
    // costs the same however many items there are.
    const std::int64_t before = results_.get()[index].allocated;
    // Updated before the results are announced, so observers read a matching total: 300 with an
    // item going from 0 to 120 becomes 420. The index must be within the results.
    total_ += result.allocated - before;
    results_.modify([&](std::vector<SizeResult>& all) { all[index] = std::move(result); });
}

SizePanel::SizePanel(Pasteboard& pasteboard, const Screens& screens, Executor& reading, Measure measure)
    : pasteboard_(pasteboard), screens_(screens), reading_(reading), measure_(std::move(measure)) {}

SizePanel::~SizePanel() {
    stopAll();
}

void SizePanel::stopAll() {
    job_.cancel();
}

void SizePanel::show(std::vector<FileURL> urls) {
    // First of all, since a late result of the earlier run would be stored by its index into the
    // new list.
    job_.cancel();

    std::vector<SizeResult> placeholders;
    placeholders.reserve(urls.size());
    for (const FileURL& url : urls) placeholders.emplace_back(url);
    state_.replace(std::move(placeholders));
    state_.setWorking(true);

    // The panel and view are made once and reused; later calls reach them through the state.
    if (!panel_) {
        view_ = new SizeView(state_, reading_, {[this] { copyResults(); }, [this] { close(); }});
        panel_ = std::make_unique<FloatingPanel>(view_, screens_);
        panel_->setObjectName(QStringLiteral("sizePanel"));
    }
    panel_->present();
    // The steps share one list instead of copying it each time. An empty list ends at once and
    // clears the working flag.
    measureFrom(std::make_shared<const std::vector<FileURL>>(std::move(urls)), 0);
}

void SizePanel::measureFrom(std::shared_ptr<const std::vector<FileURL>> urls, std::size_t index) {
    if (index >= urls->size()) {
        state_.setWorking(false);
        return;
    }
    // The work holds its item and the measure, never the panel; the result
    // reaches the panel only while it lives and this job was not cancelled.
    job_ = runThen(
        reading_, this,
        [measure = measure_, url = (*urls)[index]](const Cancellable& job) { return measure(url, job.test()); },
        [this, urls, index](SizeResult result) {
            if (index < state_.results().size()) state_.store(index, std::move(result));
            measureFrom(urls, index + 1);
        });
}

// The results stay in the state until the next show replaces them.
void SizePanel::close() {
    job_.cancel();
    if (panel_) panel_->hide();
}

// One line per item, name and size parted by a tab, with no newline after the last; no results
// give an empty text.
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
