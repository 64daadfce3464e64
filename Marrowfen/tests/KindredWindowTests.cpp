/*
 * Exercises the shared window, its list and the footer under Qt Test, reading the results from
 * widgets, recorded activation calls, opened addresses and a request count. A list comes from a
 * factory that gives it a loader on a temporary directory and, when a test has set entries,
 * applies those over what was loaded. The window, the fakes and the transport live as long as the
 * test object, so calls and window state carry over from one test to the next. Qt Test runs the
 * slots in the order they are declared, and the first two tests depend on that order.
 */
#include "TestRegistry.h"

#include "HeldTransport.h"
#include "KindredKit/KindredListView.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/doubles/FakeAppActivation.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/windows/KindredView.h"
#include "Screenshot.h"
#include "TempDir.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Marrowfen;
using KindredKit::KindredEntry;
using KindredKit::KindredList;
using Call = FakeAppActivation::Call;

namespace {

// The id also builds the name and the address: entry("other") is "App other" at a URL ending in
// /mac/other. No bundleId is set, so a test that needs one adds it afterwards.
KindredEntry entry(std::string id, std::string tint = "blue", std::string symbol = "folder.fill") {
    KindredEntry e;
    e.id = id;
    e.name = "App " + id;
    e.detail = "Does one thing well.";
    e.symbol = std::move(symbol);
    e.tint = std::move(tint);
    e.url = "https://brindlemoor.example/mac/" + id;
    return e;
}

// The window must already hold a list. The reference points into its child tree, so it must not
// outlive the window.
KindredKit::KindredListView& listIn(QWidget& window) {
    auto* view = window.findChild<KindredKit::KindredListView*>();
    Q_ASSERT(view != nullptr);
    return *view;
}

}  // namespace

// Member order matters: window_ is built from fakes_ and factory_, so both are declared before it
// and destroyed after it.
class KindredWindowTests : public QObject {
    Q_OBJECT

    TestSupport::TempDir dir_;
    TestSupport::HeldTransport transport_;
    // The recorded calls are not cleared between tests, so counts add up over the whole class.
    FakeLayers fakes_;
    // Entries the next list shows in place of what its files hold.
    std::optional<std::vector<KindredEntry>> shown_;
    // Lists never reach the network or the user's cache.
    const KindredView::ListFactory factory_ = [this](const KindredKit::KindredConfig& config) {
        auto list = std::make_unique<KindredList>(config, loader(), KindredList::MemoryCopy::used);
        // Applied after construction, so these entries replace whatever the loader supplied.
        if (shown_) list->apply(KindredKit::KindredFeed{1, *shown_}, KindredKit::KindredSource::cache);
        return list;
    };
    // The window the tests share, as the application keeps one.
    KindredWindow window_{fakes_.activation, fakes_.workspace, factory_};

    KindredKit::KindredLoader loader() const {
        // The fixed clock keeps anything that depends on the time the same on every run.
        return KindredKit::KindredLoader{KindredKit::KindredLoader::defaultFeedURL(),
                                         dir_ / "Kindred",
                                         KindredKit::KindredLoader::bundledData,
                                         [] { return KindredKit::KindredDate(std::chrono::duration<double>(1.8e9)); },
                                         transport_.transport(),
                                         KindredKit::KindredHosts::standard()};
    }

private slots:
    // The memory copy is static and could hold a feed left by something that ran earlier in the
    // same process.
    void initTestCase() { KindredList::clearMemory(); }

    void shippedFeedShowsOnlySeeAllAndFooter() {
        // The window is created by the first show(), so no earlier test may show it.
        QVERIFY(window_.window() == nullptr);
        window_.show();
        QWidget* window = window_.window();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        // The whole sequence is compared: the application becomes regular first, then active.
        QCOMPARE(fakes_.activation.calls, (std::vector<Call>{Call::regular, Call::activate}));
        QCOMPARE(window->windowTitle(), QStringLiteral("More Mac Apps"));

        // The shipped copy lists only this application, which is hidden.
        auto& list = listIn(*window);
        // Waits for the refresh to end; a request count read earlier would prove nothing.
        QTRY_COMPARE(list.refreshesRunning(), 0);
        // This build has no feed to read: nothing is asked of the network.
        QCOMPARE(transport_.requests(), 0);
        QCOMPARE(list.list().source(), KindredKit::KindredSource::bundled);
        QVERIFY(list.rows().isEmpty());
        QVERIFY(list.seeAllRow() != nullptr);
        QCOMPARE(list.footerLabel()->text(),
                 QStringLiteral("App Store apps open in the App Store; the others open on brindlemoor.example."));
        QVERIFY(!TestSupport::saveScreenshot(*window, QStringLiteral("kindred-window-shipped")).isEmpty());
    }

    void oneWindowKeptWhereItWas() {
        window_.show();
        // A QPointer turns null when its object is deleted, so the check after close() tells
        // hiding from destruction.
        QPointer<QWidget> window = window_.window();
        QVERIFY(window);
        window_.show();
        QCOMPARE(window_.window(), window.data());
        // Two calls for each show(): one show in the test before and two here make six.
        QCOMPARE(fakes_.activation.calls.size(), std::size_t(6));

        // Fixed content, a close button only.
        QCOMPARE(window->minimumSize(), QSize(440, 400));
        QCOMPARE(window->maximumSize(), QSize(440, 400));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

        // Closed, it is hidden and comes back where it was, without asking
        // the network.
        window->move(40, 50);
        // The position is read back because the window system may not place the window at exactly
        // 40, 50.
        const QPoint place = window->pos();
        QVERIFY(window->close());
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        window_.show();
        QCOMPARE(window_.window(), window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(window->pos(), place);
        QTRY_COMPARE(listIn(*window).refreshesRunning(), 0);
        QCOMPARE(transport_.requests(), 0);

        // Ctrl+W closes it, as it closes the other windows.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Shortcuts go to the active window, hence the wait before the key press.
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!window->isVisible());
    }

    void neverListsTheApplicationItself() {
        QCOMPARE(KindredView::config().thisApp, std::string("halvane"));
        QCOMPARE(KindredView::config().utmSource, std::string("halvane"));
        QVERIFY(KindredView::config().isDirect);
        // This build has no feed to read: the list asks the network for nothing.
        QVERIFY(!KindredView::config().allowsNetwork);
        QCOMPARE(KindredView::config().bundleID, std::optional<std::string>("marrowfen"));

        // Its id differs from the application's, so only the bundle id can hide this entry, while
        // the "halvane" entry can be hidden only by its id.
        KindredEntry byBundle = entry("twin");
        byBundle.bundleId = "marrowfen";
        shown_ = std::vector<KindredEntry>{entry("halvane"), byBundle, entry("other")};
        KindredView view(fakes_.workspace, factory_);
        // Reset at once, so that lists built by later tests show no leftover entries.
        shown_.reset();
        auto rows = view.listView().rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front()->app().id, std::string("other"));

        rows.front()->click();
        // The entry's own address comes first, then the query, whose utm_source is the configured
        // "halvane".
        QCOMPARE(fakes_.workspace.opened.back(),
                 std::string("https://brindlemoor.example/mac/other?utm_source=halvane&utm_medium=mac-app"
                             "&utm_campaign=kindred"));
    }

    void footerOpensTheWindow() {
        int shown = 0;
        QWidget pane;
        // The pane owns the footer. The callback refers to the counter, which is declared before
        // the pane and so outlives it.
        auto* footer = new KindredFooter([&] { ++shown; }, &pane);
        pane.setFixedWidth(660);
        auto* layout = new QVBoxLayout(&pane);
        layout->addWidget(footer);
        QCOMPARE(footer->findChild<QLabel*>(QStringLiteral("madeBy"))->text(),
                 QStringLiteral("Halvane is made by Brindlemoor, who also make other small Mac apps."));
        auto* button = footer->findChild<QPushButton*>(QStringLiteral("moreApps"));
        QCOMPARE(button->text(), QStringLiteral("More Mac Apps…"));
        button->click();
        QCOMPARE(shown, 1);
        QVERIFY(!TestSupport::saveScreenshot(pane, QStringLiteral("kindred-footer")).isEmpty());
    }

    void screenshotsOfTheLists() {
        KindredEntry unknown = entry("sketchpad", "purple", "pencil.and.ruler.fake");
        unknown.detail = "A drawing pad whose symbol this system does not have.";
        KindredEntry store = entry("ledger", "orange", "number");
        store.url = "https://apps.apple.com/app/ledger/id123";
        // The order matters: the entry with the unknown symbol is third, so its tile is checked at
        // rows()[2].
        shown_ = std::vector<KindredEntry>{entry("clipkeeper", "green", "doc.on.doc"), store, unknown,
                                           entry("tilebox", "pink", "square.grid.2x2.fill")};
        KindredView withEntries(fakes_.workspace, factory_);
        QVERIFY(!TestSupport::saveScreenshot(withEntries, QStringLiteral("kindred-window-entries")).isEmpty());
        // A symbol that cannot be found falls back to the generic application tile.
        QCOMPARE(withEntries.listView().rows()[2]->tileSymbol(), std::string("app.fill"));

        // A store build: store entries only, no See-all row, the short footer.
        auto list = std::make_unique<KindredList>(
            KindredKit::KindredConfig("halvane", std::nullopt, KindredKit::Distribution::appStore, std::nullopt,
                                      KindredKit::NetworkUse::denied),
            loader(), KindredList::MemoryCopy::unused);
        // The same four entries are used again, so shown_ is reset only after this call.
        list->apply(KindredKit::KindredFeed{1, *shown_}, KindredKit::KindredSource::cache);
        shown_.reset();
        KindredKit::KindredListView storeBuild(std::move(list));
        storeBuild.setFixedSize(KindredView::contentSize);
        // Of the four, only "ledger" has an App Store address; the other three point to the
        // maker's site and are left out.
        QCOMPARE(storeBuild.rows().size(), 1);
        QVERIFY(storeBuild.seeAllRow() == nullptr);
        QVERIFY(!TestSupport::saveScreenshot(storeBuild, QStringLiteral("kindred-list-not-direct")).isEmpty());
    }
};

// The moc include must stay below the class, because the generated code needs its full definition.
HALVANE_TEST_CLASS(KindredWindowTests)
#include "KindredWindowTests.moc"
