/*
 * Drives a SizePanel with a fake pasteboard and fake screens and checks what it shows, copies and
 * keeps in its state while measurements run, finish or are cancelled. Gate supplies the
 * measurement for most tests: it holds the worker until the test releases it, so the working state
 * can be examined for as long as needed. Fixture ties a gate, an executor and a panel together and
 * takes them down in an order that leaves no worker waiting. Tests process events after releasing
 * the gate, through finish() or the QTRY macros, before they look at the results.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/Executor.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakeScreens.h"
#include "Marrowfen/doubles/ViewParts.h"
#include "Marrowfen/panels/FloatingPanel.h"
#include "Marrowfen/panels/SizePanel.h"
#include "Marrowfen/panels/SizeView.h"
#include "MarrowfenKit/FolderSize.h"

#include "Screenshot.h"
#include "TempDir.h"
#include "Gate.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace Marrowfen;
using MarrowfenKit::SizeResult;
using Platform::FileURL;
namespace FolderSize = MarrowfenKit::FolderSize;

namespace {

// A measurement that waits until the test releases it (or, unless told to
// ignore it, until it is cancelled), then reports 1 file of 4096 bytes per
// character of the item's name. Shared with the workers, so it may outlive
// the test's panel.
struct Gate {
    // Guards `open`. The two counters are atomic instead, because tests read them without this
    // lock while workers count.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // Has to be set before the first measurement starts: the test writes it without the mutex that
    // workers hold while reading it.
    bool ignoreCancel = false;
    std::atomic<int> started{0};
    std::atomic<int> sawCancel{0};

    // Opens the gate for good: nothing closes it again, so measurements started later run straight
    // through. A second call changes nothing, which lets the fixture's destructor follow finish().
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }

    // The returned function holds its own reference to the gate, so a worker still inside it keeps
    // the mutex and the condition alive after the test has dropped its reference.
    static SizePanel::Measure measure(const std::shared_ptr<Gate>& gate) {
        return [gate](const FileURL& url, const FolderSize::CancellationTest& cancelled) {
            // Counted before the wait, so a test can tell that a worker is inside while the gate
            // is still closed.
            ++gate->started;
            std::unique_lock lock(gate->mutex);
            while (!gate->open) {
                if (!gate->ignoreCancel && cancelled()) {
                    ++gate->sawCancel;
                    SizeResult partial(url);
                    partial.cancelled = true;
                    return partial;
                }
                // Cancelling does not notify the condition, so the wait ends after about 5 ms to
                // ask cancelled() again. It lets go of the mutex meanwhile; otherwise release()
                // could never get in.
                gate->opened.wait_for(lock, std::chrono::milliseconds(5));
            }
            // "first" has 5 characters and measures 20480 bytes, while "a" measures 4096, so
            // results of different items can be told apart by size.
            const auto size = static_cast<std::int64_t>(url.lastPathComponent().size()) * 4096;
            return SizeResult(url, size, size, 1, 0);
        };
    }
};

std::vector<FileURL> items(std::initializer_list<const char*> names) {
    std::vector<FileURL> urls;
    for (const char* name : names) urls.emplace_back(std::string("/srv/data/") + name);
    return urls;
}

// Counts from 1, so 0 gives an empty list. The names "item 1" to "item 9" have 6 characters each
// and measure 24576 bytes.
std::vector<FileURL> numbered(int count) {
    std::vector<FileURL> urls;
    for (int i = 1; i <= count; ++i) urls.emplace_back("/srv/data/item " + std::to_string(i));
    return urls;
}

struct Fixture {
    FakeLayers fakes;
    FakeScreens screens;
    ThreadExecutor reading{4};
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    // Built from the members above it, so it is declared last: they exist before it and outlive
    // it.
    std::unique_ptr<SizePanel> panel;

    explicit Fixture(bool instant = false) {
        screens.list = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
        screens.pointerAt = ScreenPoint{100, 100};
        // Needs no lock, as no measurement has been handed the gate yet.
        if (instant) gate->open = true;
        panel = std::make_unique<SizePanel>(fakes.pasteboard, screens, reading, Gate::measure(gate));
    }
    // The gate opens first, so that a worker still waiting in it can end even if a check failed
    // half way. The panel then goes while its executor and fakes are still alive.
    ~Fixture() {
        gate->release();
        panel.reset();
    }
    SizeViewParts view() { return {*panel->view()}; }
    // Returns false if the panel is still working after 5 seconds. Waiting this way keeps the
    // event loop running, which a plain sleep would not.
    bool finish() {
        gate->release();
        return QTest::qWaitFor([&] { return !panel->state().working(); }, 5000);
    }
};

}  // namespace

class SizePanelTests : public QObject {
    Q_OBJECT

private slots:
    // Both lists have two items, so comparing lengths could not tell an old result from a new one;
    // the sizes and names can.
    void aSecondShowOfTheSameLengthNeverShowsAnOldResult() {
        Fixture f;
        f.panel->show(items({"first", "second"}));
        QTRY_COMPARE(f.gate->started.load(), 1);
        f.panel->show(items({"a", "b"}));
        // The first job's measurement sees its flag and stops.
        QTRY_COMPARE(f.gate->sawCancel.load(), 1);
        QVERIFY(f.finish());
        // Gives anything the first job may have posted late its chance to arrive before the
        // results are read.
        QCoreApplication::processEvents();
        const auto& results = f.panel->state().results();
        QCOMPARE(results.size(), size_t(2));
        QCOMPARE(results[0], SizeResult(FileURL("/srv/data/a"), 4096, 4096, 1, 0));
        QCOMPARE(results[1], SizeResult(FileURL("/srv/data/b"), 4096, 4096, 1, 0));
        QTRY_COMPARE(f.reading.runningJobs(), 0);
    }

    void closeWhileMeasuringHidesAndStops() {
        Fixture f;
        f.panel->show(items({"slow"}));
        QVERIFY(f.panel->panel()->isVisible());
        QTRY_COMPARE(f.gate->started.load(), 1);
        f.panel->close();
        QVERIFY(!f.panel->panel()->isVisible());
        // The gate is still closed here, so the job can only have ended by seeing the
        // cancellation.
        QTRY_COMPARE(f.gate->sawCancel.load(), 1);
        QTRY_COMPARE(f.reading.runningJobs(), 0);
        QCoreApplication::processEvents();
        // The cancelled partial result is not taken over: the state stays as it was at the close,
        // with the item unmeasured and the panel still counted as working.
        QVERIFY(f.panel->state().working());
        QCOMPARE(f.panel->state().results().front(), SizeResult(FileURL("/srv/data/slow")));
    }

    // Quitting while a measurement is stuck in the kernel: the executor
    // waits no longer than its end wait (here none), leaves the job behind,
    // and what the job does when it finally returns never reaches the
    // destroyed panel (a result handed to it would be a use after free).
    void quittingWithAStuckMeasurementLeavesItBehind() {
        auto gate = std::make_shared<Gate>();
        gate->ignoreCancel = true;  // stuck in the kernel
        TestSupport::Signal workerGone;
        // Tells when the last copy of the measurement function is destroyed, which is how the test
        // learns that the worker has let go of its job.
        struct Token {
            TestSupport::Signal* gone = nullptr;
            ~Token() {
                if (gone != nullptr) gone->set();
            }
        };
        auto token = std::make_shared<Token>();
        token->gone = &workerGone;
        SizePanel::Measure measure = [inner = Gate::measure(gate), token](const FileURL& url,
                                                                          const FolderSize::CancellationTest& c) {
            return inner(url, c);
        };
        // Drops the test's own reference, leaving the one inside `measure`. That function is moved
        // into the panel below, so no copy stays here to hold the signal back.
        token.reset();
        FakeLayers fakes;
        FakeScreens screens;
        {
            // Declared before the panel, so at the closing brace the panel is destroyed first and
            // the executor, with its wait of zero, after it.
            ThreadExecutor reading(4, std::chrono::milliseconds(0));
            SizePanel panel(fakes.pasteboard, screens, reading, std::move(measure));
            panel.show(items({"hung mount", "second"}));
            QTRY_COMPARE(gate->started.load(), 1);
        }
        QVERIFY(!workerGone.isSet());  // left behind, still in its measurement
        gate->release();               // the job ends on its own
        QVERIFY(workerGone.waitSet());
        // Delivers whatever the finished job may have posted, so that a result aimed at the
        // destroyed panel would show up here and not after the test.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(gate->started.load(), 1);  // it measured nothing more
    }

    // Qt Test runs the slot of the same name once for each row below. Eight rows is the limit:
    // nine items give 8 rows and "and 1 more". A total appears from two items up.
    void rowsMoreLineAndTotal_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more");
        QTest::addColumn<bool>("total");
        QTest::newRow("none") << 0 << "Sizes" << 0 << QString() << false;
        QTest::newRow("one") << 1 << "Size" << 1 << QString() << false;
        QTest::newRow("two") << 2 << "Sizes" << 2 << QString() << true;
        QTest::newRow("nine") << 9 << "Sizes" << 8 << "and 1 more" << true;
    }

    void rowsMoreLineAndTotal() {
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(int, rows);
        QFETCH(QString, more);
        QFETCH(bool, total);
        Fixture f;
        f.panel->show(numbered(count));
        // Before anything is measured: placeholders.
        const auto waiting = f.view().rowTexts();
        QCOMPARE(int(waiting.size()), rows);
        for (const auto& row : waiting) {
            QCOMPARE(row.summary, QStringLiteral("Adding up…"));
            QCOMPARE(row.size, QStringLiteral("…"));
        }
        QVERIFY(f.finish());
        QCOMPARE(f.view().title()->text(), title);
        QVERIFY(f.view().spinner()->isHidden());
        const auto shown = f.view().rowTexts();
        QCOMPARE(int(shown.size()), rows);
        for (const auto& row : shown) {
            QCOMPARE(row.summary, QStringLiteral("1 file"));
            QVERIFY(row.name.startsWith(QStringLiteral("item ")));
        }
        QCOMPARE(f.view().moreLine()->isVisible(), !more.isEmpty());
        if (!more.isEmpty()) QCOMPARE(f.view().moreLine()->text(), more);
        QCOMPARE(f.view().totalSection()->isVisible(), total);
        if (total) {
            // Every item counts in the total, the ninth too.
            QCOMPARE(f.view().totalText()->text(),
                     QString::fromStdString(FolderSize::text(f.panel->state().totalAllocated())));
            std::int64_t sum = 0;
            // Nine items make 9 × 6 × 4096 = 221184 bytes; the eight visible rows alone would make
            // 196608.
            for (const FileURL& url : numbered(count)) sum += std::int64_t(url.lastPathComponent().size()) * 4096;
            QCOMPARE(f.panel->state().totalAllocated(), sum);
        }
        if (count == 1) {
            QVERIFY(!TestSupport::saveScreenshot(*f.panel->panel(), QStringLiteral("size-done-one")).isEmpty());
        } else if (count == 9) {
            QVERIFY(!TestSupport::saveScreenshot(*f.panel->panel(), QStringLiteral("size-done-nine")).isEmpty());
        }
    }

    // An item that is gone shows a clean icon: drawn on transparency, the
    // same at each showing.
    void anItemThatIsGoneShowsACleanIcon() {
        Fixture f(true);
        f.panel->show({FileURL("/nonexistent/gone.txt"), FileURL("/nonexistent/gone folder")});
        QVERIFY(f.finish());
        // The icons come from their lookups on the reading executor.
        const auto shownIcons = [&] {
            QList<QLabel*> icons;
            for (QLabel* label : f.panel->panel()->findChildren<QLabel*>()) {
                if (!label->pixmap().isNull() && label->isVisibleTo(f.panel->panel())) icons << label;
            }
            return icons;
        };
        // finish() waits for the sizes alone, so the icons may still be on their way when it
        // returns.
        QTRY_COMPARE(shownIcons().size(), 2);
        int icons = 0;
        for (QLabel* label : shownIcons()) {
            ++icons;
            const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            const int last = image.width() - 1;
            for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
                QCOMPARE(qAlpha(image.pixel(corner)), 0);
            }
        }
        // Guards the loop above, which would pass without checking a corner if it found no icons.
        QCOMPARE(icons, 2);
        QVERIFY(!TestSupport::saveScreenshot(*f.panel->panel(), QStringLiteral("size-gone-items")).isEmpty());
    }

    void copyWaitsForTheResultsThenGivesOneLineEach() {
        Fixture f;
        f.panel->show(items({"Photos", "notes.txt"}));
        QVERIFY(!f.view().copyButton()->isEnabled());
        QVERIFY(!TestSupport::saveScreenshot(*f.panel->panel(), QStringLiteral("size-working")).isEmpty());
        QVERIFY(f.finish());
        QVERIFY(f.view().copyButton()->isEnabled());
        QTest::mouseClick(f.view().copyButton(), Qt::LeftButton);
        // The sizes are those of 24576 and 36864 bytes. A tab parts name and size, and a line
        // break stands between the lines but not after the last.
        const std::string expected =
            "Photos\t" + FolderSize::text(6 * 4096) + "\nnotes.txt\t" + FolderSize::text(9 * 4096);
        QCOMPARE(f.fakes.pasteboard.text(), std::optional(expected));

        f.panel->show({});
        QVERIFY(f.finish());
        // Called directly, so this check does not depend on the button being enabled for an empty
        // list. The copy still replaces the earlier text.
        f.panel->copyResults();
        QCOMPARE(f.fakes.pasteboard.text(), std::optional(std::string()));
    }

    void measuresRealItems() {
        TestSupport::TempDir dir;
        dir.file("folder/a", std::string(10000, 'x'));
        dir.file("folder/sub/b", "y");
        FakeLayers fakes;
        FakeScreens screens;
        ThreadExecutor reading;
        // Without a measure argument the panel reads the real file system, so this test has no
        // gate to release.
        SizePanel panel(fakes.pasteboard, screens, reading);
        panel.show({dir / "folder", dir / "missing"});
        QTRY_VERIFY(!panel.state().working());
        QCOMPARE(panel.state().results()[0].files, 2);
        // The folder itself is not counted, only "sub" inside it, while the files are counted at
        // both levels.
        QCOMPARE(panel.state().results()[0].folders, 1);
        QCOMPARE(panel.state().results()[1].unreadable, 1);
        QCOMPARE(SizeViewParts{*panel.view()}.rowTexts()[1].summary, QStringLiteral("0 files (1 unreadable)"));
    }

    void neverTakesTheKeyboard() {
        Fixture f(true);
        f.panel->show(items({"x"}));
        FloatingPanel* panel = f.panel->panel();
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(f.view().closeButton()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(f.view().closeButton()->shortcut(), QKeySequence(Qt::Key_Escape));
        // Checked before the click below, so it covers what showing the panel did and nothing
        // later.
        QVERIFY(f.fakes.activation.calls.empty());
        QTest::mouseClick(f.view().closeButton(), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
    }
};

// The class is declared in a .cpp file, so its moc output is included after it; without that the
// meta-object Q_OBJECT promises would not be defined.
HALVANE_TEST_CLASS(SizePanelTests)
#include "SizePanelTests.moc"
