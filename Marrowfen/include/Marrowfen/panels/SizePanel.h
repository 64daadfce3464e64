#pragma once
// The size panel: adds up how much disk space some files and folders take
// and shows it in a floating panel at the bottom centre of the screen under
// the pointer, one row per item and a total; the results can be copied as
// text. Like the cut display it never takes the keyboard or activates the
// application.
//
// Measuring: every show() starts a job with its own id, its own stop flag
// and its own thread, which measures the items one after the other (so a
// hung network mount stalls only that job, never a shared pool). Each
// result travels to the UI thread tagged with its job and index; only the
// current job's results are stored. show() and close() retire the current
// job: its flag is raised, so a running measurement stops within the next
// 500 entries, and whatever it still sends is dropped. The worker holds its
// flag, its list and the panel's guarded poster, never the panel itself: a
// result reaches the panel only if it still lives when the result arrives
// on the UI thread. When the panel is destroyed (at quit) every flag is
// raised and it waits at most `quitWait` (two seconds) for workers stuck in
// the kernel, leaving those behind.

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Marrowfen/model/PanelServices.h"
#include "Marrowfen/panels/SizeState.h"
#include "MarrowfenKit/FolderSize.h"
#include "Platform/FileURL.h"
#include "Plinthwork/GuardedPoster.h"
#endif

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Marrowfen {

class FloatingPanel;
class Pasteboard;
class Screens;
class SizeView;

class SizePanel final : public QObject, public SizePanelService {
    Q_OBJECT

public:
    // What the view shows.
    using SizeState = Marrowfen::SizeState;

    // How one item is measured, on a worker thread.
    using Measure = std::function<MarrowfenKit::SizeResult(const Platform::FileURL&,
                                                           const MarrowfenKit::FolderSize::CancellationTest&)>;

    // The longest the destructor waits for running measurements, unless
    // told otherwise.
    static constexpr std::chrono::seconds standardQuitWait{2};

    // `pasteboard` and `screens` outlive the panel.
    SizePanel(Pasteboard& pasteboard, const Screens& screens, Measure measure = MarrowfenKit::FolderSize::measure,
              std::chrono::milliseconds quitWait = standardQuitWait);
    // Stops everything (stopAll()).
    ~SizePanel() override;

    // At quit: raises every job's flag, drops whatever they still send, and
    // waits at most the quit wait for the workers; one still stuck after that
    // is left to end on its own. The panel shows nothing more afterwards.
    void stopAll();

    // Replaces what the panel showed with one row per URL, shows the panel
    // and starts measuring. Returns at once.
    void show(std::vector<Platform::FileURL> urls) override;
    // Stops measuring and hides the panel; the rows stay as they are.
    void close();
    // Puts one line per result on the pasteboard: its name, a tab and its
    // size on disk; lines joined by line feeds, none after the last.
    void copyResults();
    // That text.
    static std::string resultsText(const std::vector<MarrowfenKit::SizeResult>& results);

    SizeState& state() { return state_; }
    FloatingPanel* panel() const { return panel_.get(); }
    SizeView* view() const { return view_; }
    // Measuring threads not yet finished, the current job's included.
    int runningWorkers() const;

private:
    struct Worker;
    struct Inbox;

    void retireJob();
    void reapFinishedWorkers();
    void receive(std::uint64_t job, std::size_t index, MarrowfenKit::SizeResult result);
    void finished(std::uint64_t job);

    Pasteboard& pasteboard_;
    const Screens& screens_;
    Measure measure_;
    std::chrono::milliseconds quitWait_;
    SizeState state_;
    std::unique_ptr<FloatingPanel> panel_;
    SizeView* view_ = nullptr;
    std::shared_ptr<Inbox> inbox_;
    Plinthwork::GuardedPoster poster_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::uint64_t lastJob_ = 0;
    std::uint64_t currentJob_ = 0;  // 0: none
};

}  // namespace Marrowfen
