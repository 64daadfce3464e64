#pragma once
// The size panel: adds up how much disk space some files and folders take
// and shows it in a floating panel at the bottom centre of the screen under
// the pointer, one row per item and a total; the results can be copied as
// text. Like the cut display it never takes the keyboard or activates the
// application.
//
// Measuring: every show() starts a job that measures the items one after
// the other, each item a job of its own on the reading executor (so a hung
// network mount holds one of its threads, never the UI thread); each result
// comes back to the UI thread, is stored, and the next item starts. show()
// and close() cancel the job: a running measurement sees its stop flag
// within the next 500 entries, and whatever it still sends is dropped. A
// result reaches the panel only if it still lives when the result arrives
// on the UI thread. At quit the executor leaves measurements stuck in the
// kernel behind.

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Marrowfen/model/PanelServices.h"
#include "Marrowfen/panels/SizeState.h"
#include "MarrowfenKit/FolderSize.h"
#include "Platform/FileURL.h"
#include "Marrowfen/Desktop/Executor.h"
#endif

#include <QObject>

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

    // `pasteboard`, `screens` and `reading` (which measures, and looks up
    // the rows' icons) outlive the panel.
    SizePanel(Pasteboard& pasteboard, const Screens& screens, Executor& reading,
              Measure measure = MarrowfenKit::FolderSize::measure);
    // Stops measuring (stopAll()).
    ~SizePanel() override;

    // At quit: cancels the job; whatever it still sends is dropped.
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

private:
    // Measures the item at `index` of `urls`, then the ones after it.
    void measureFrom(std::shared_ptr<const std::vector<Platform::FileURL>> urls, std::size_t index);

    Pasteboard& pasteboard_;
    const Screens& screens_;
    Executor& reading_;
    Measure measure_;
    SizeState state_;
    std::unique_ptr<FloatingPanel> panel_;
    SizeView* view_ = nullptr;
    Cancellable job_;  // the item being measured now
};

}  // namespace Marrowfen
