/*
 * Tests the view and its rows against lists made in memory, with a held transport in place of the
 * network and a temporary folder for the cache. Most cases build a view through listOf() and
 * environment(), then read back what it shows: rows, labels, accessibility, links. Later ones show
 * the view, so that a refresh runs through the poster and the event loop, and check the list's
 * shared memory copy, which init() clears beforehand. In each test the folder and the transport
 * are declared before the view, so they outlive it.
 */
#include "KindredKit/KindredListView.h"
#include "HeldTransport.h"
#include "Platform/FileSystem.h"
#include "Screenshot.h"
#include "TempDir.h"
#include "TestFeeds.h"

#include <QAccessible>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace KindredKit;
using KindredTests::entry;
using KindredTests::feed;
using KindredTests::hosts;

namespace {

// By default a direct build with the network allowed: such a view has a See-all row and starts a
// refresh when shown.
KindredConfig config(Distribution distribution = Distribution::direct, std::string utmSource = "halvane") {
    return KindredConfig("halvane", utmSource, distribution, std::nullopt, NetworkUse::allowed);
}

KindredLoader loader(const Platform::FileURL& cache, const TestSupport::HeldTransport& transport) {
    return KindredLoader{"https://maker.example/mac/kindred.json",
                         cache,
                         [] { return std::optional<std::string>(); },
                         [] { return KindredDate(std::chrono::duration<double>(1800000000.0)); },
                         transport.transport(),
                         hosts()};
}

// A list over a fresh cache folder showing exactly `apps` (not checked, so
// a test can show what a feed could not hold).
std::unique_ptr<KindredList> listOf(std::vector<KindredEntry> apps, const Platform::FileURL& cache,
                                    const TestSupport::HeldTransport& transport, KindredConfig cfg = config()) {
    // The memory copy is left unused, so the list starts from what apply() gives it and not from
    // an earlier list's entries.
    auto list =
        std::make_unique<KindredList>(std::move(cfg), loader(cache, transport), KindredList::MemoryCopy::unused);
    list->apply(feed(std::move(apps)), KindredSource::cache);
    return list;
}

KindredViewEnvironment environment(std::string language, std::vector<std::string>* opened = nullptr) {
    KindredViewEnvironment env;
    env.language = std::move(language);
    // The vector is held by pointer and must outlive the view. Without one openURL stays empty and
    // a click on a web link would go to the desktop's browser, so a test that clicks has to pass
    // it.
    if (opened != nullptr) env.openURL = [opened](const std::string& url) { opened->push_back(url); };
    return env;
}

QString labelText(QWidget* row, const char* name) {
    auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label gives an empty string, so the comparison fails with a message instead of the
    // test crashing.
    return label ? label->text() : QString();
}

KindredEntry localizedEntry(std::string id, std::string url, bool withName) {
    KindredEntry e = entry(std::move(id), std::move(url));
    KindredEntry::Localized es;
    // Without this the entry has a Spanish detail but no Spanish name, which is the case where the
    // name must fall back to the main one.
    if (withName) es.name = "Aplicación " + e.id;
    es.detail = "Hace una cosa bien.";
    e.localized = std::map<std::string, KindredEntry::Localized>{{"es", es}};
    return e;
}

}  // namespace

class KindredListViewTests : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The memory copy is shared by the whole
    // process, so without this one test could see entries left by another.
    void init() { KindredList::clearMemory(); }

    // The three addresses cover the branches of the row's label: the maker's site, the store, and
    // any other host, which is described as the browser.
    void labelsAndHintsByLinkAndLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("localizedName");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("hint");
        const QString site = QStringLiteral("https://maker.example/mac/a");
        const QString store = QStringLiteral("https://store.example/app/a/id1");
        const QString other = QStringLiteral("https://a.sales.example/a");
        QTest::newRow("en site") << "en" << site << true << "Opens App a on maker.example"
                                 << "Does one thing well.";
        QTest::newRow("en store") << "en" << store << true << "Opens App a in the App Store"
                                  << "Does one thing well.";
        QTest::newRow("en other") << "en" << other << true << "Opens App a in your browser"
                                  << "Does one thing well.";
        QTest::newRow("es site") << "es" << site << true << "Abre Aplicación a en maker.example"
                                 << "Hace una cosa bien.";
        QTest::newRow("es store") << "es" << store << true << "Abre Aplicación a en la App Store"
                                  << "Hace una cosa bien.";
        QTest::newRow("es other") << "es" << other << true << "Abre Aplicación a en tu navegador"
                                  << "Hace una cosa bien.";
        // Name and detail fall back apart from each other: the sentence is Spanish around the name
        // "App a", and the hint is the Spanish detail.
        QTest::newRow("es detail only") << "es" << site << false << "Abre App a en maker.example"
                                        << "Hace una cosa bien.";
    }
    void labelsAndHintsByLinkAndLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, url);
        QFETCH(bool, localizedName);
        QFETCH(QString, label);
        QFETCH(QString, hint);
        TestSupport::TempDir dir;
        TestSupport::HeldTransport transport;
        KindredListView view(listOf({localizedEntry("a", url.toStdString(), localizedName)}, dir / "c", transport),
                             environment(language.toStdString()));
        QCOMPARE(view.rows().size(), 1);
        KindredRow* row = view.rows().front();
        QCOMPARE(row->accessibleName(), label);
        QCOMPARE(row->accessibleDescription(), hint);
        // The hint and the visible detail label must be the same text, as both come from the
        // entry's detail in the view's language.
        QCOMPARE(labelText(row, "detail"), hint);

        // One link element whose parts are not read apart.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
        QVERIFY(element != nullptr);
        QCOMPARE(element->role(), QAccessible::Link);
        QCOMPARE(element->text(QAccessible::Name), label);
        QCOMPARE(element->text(QAccessible::Description), hint);
        QCOMPARE(element->childCount(), 0);
    }

    // Checks both the format and the text: text() returns the raw string in either format, so the
    // text alone would not show that the tags are drawn literally.
    void feedTextsAreShownAsTyped() {
        TestSupport::TempDir dir;
        TestSupport::HeldTransport transport;
        KindredEntry marked = entry("b");
        marked.name = "<b>X</b>";
        marked.detail = "<i>d</i> & more";
        KindredListView view(listOf({marked}, dir / "c", transport), environment("en"));
        KindredRow* row = view.rows().front();
        auto* name = row->findChild<QLabel*>(QStringLiteral("name"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->text(), QStringLiteral("<b>X</b>"));
        QCOMPARE(labelText(row, "detail"), QStringLiteral("<i>d</i> & more"));
        QCOMPARE(row->accessibleName(), QStringLiteral("Opens <b>X</b> on maker.example"));
    }

    void tilesFollowSymbolAndTint_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tint");
        QTest::addColumn<QString>("shownSymbol");
        QTest::addColumn<QColor>("colour");
        const QColor blue(0x00, 0x7a, 0xff);
        QTest::newRow("known symbol, red") << "square.grid.2x2.fill"
                                           << "red"
                                           << "square.grid.2x2.fill" << QColor(0xff, 0x3b, 0x30);
        // Symbol and tint fall back separately: an unknown symbol becomes the generic one while
        // its green tile stays green.
        QTest::newRow("unknown symbol") << "no.such.symbol"
                                        << "green"
                                        << "app.fill" << QColor(0x34, 0xc7, 0x59);
        QTest::newRow("blue") << "app.fill"
                              << "blue"
                              << "app.fill" << blue;
        // This and the "grey" case pin the exact, case-sensitive match, where a near miss turns
        // blue.
        QTest::newRow("Blue is no name") << "app.fill"
                                         << "Blue"
                                         << "app.fill" << blue;
        QTest::newRow("grey is no name") << "app.fill"
                                         << "grey"
                                         << "app.fill" << blue;
        QTest::newRow("gray") << "app.fill"
                              << "gray"
                              << "app.fill" << QColor(0x8e, 0x8e, 0x93);
    }
    void tilesFollowSymbolAndTint() {
        QFETCH(QString, symbol);
        QFETCH(QString, tint);
        QFETCH(QString, shownSymbol);
        QFETCH(QColor, colour);
        KindredEntry e = entry("t");
        e.symbol = symbol.toStdString();
        e.tint = tint.toStdString();
        // A row works without a view or a parent, so the tile choice can be tested on its own.
        KindredRow row(e, "en", KindredSymbols::builtIn());
        QCOMPARE(QString::fromStdString(row.tileSymbol()), shownSymbol);
        QCOMPARE(row.tileColour(), colour);
        // Asks the static function too, so the row's colour and the table cannot drift apart.
        QCOMPARE(KindredRow::tintColor(tint.toStdString()), colour);
    }

    void seeAllCampaignSource_data() {
        QTest::addColumn<QString>("utmSource");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slug") << "halvane"
                              << "halvane";
        QTest::newRow("capital") << "Halvane"
                                 << "mac-app";
        QTest::newRow("leading hyphen") << "-x"
                                        << "mac-app";
        QTest::newRow("empty") << ""
                               << "mac-app";
        // The pair marks the length limit: 60 characters are kept as the source, 61 are replaced
        // by the fallback.
        QTest::newRow("61 characters") << QString(61, u'a') << "mac-app";
        QTest::newRow("60 characters") << QString(60, u'a') << QString(60, u'a');
    }
    void seeAllCampaignSource() {
        QFETCH(QString, utmSource);
        QFETCH(QString, expected);
        SeeAllMacAppsRow row(utmSource.toStdString(), "en", KindredSymbols::builtIn(), hosts());
        // Compares the whole address, so the order and the fixed parameters are pinned as well as
        // the source.
        QCOMPARE(QString::fromStdString(row.link()), "https://maker.example/mac?utm_source=" + expected +
                                                         "&utm_medium=mac-app&utm_campaign=kindred&utm_content=all");
        QCOMPARE(row.accessibleName(), QStringLiteral("See all Mac apps on maker.example"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&row)->role(), QAccessible::Link);
    }

    void sectionAndFooterByBuild() {
        TestSupport::TempDir dir;
        TestSupport::HeldTransport transport;
        // A store build lists only store entries, has no See-all row and the short footer.
        KindredListView store(listOf({entry("s", "https://store.example/app/s/id2"), entry("m")}, dir / "a", transport,
                                     config(Distribution::appStore)),
                              environment("en"));
        // Of the two entries the one with the store address remains; "m" has the default address
        // on the maker's site.
        QCOMPARE(store.rows().size(), 1);
        QVERIFY(store.seeAllRow() == nullptr);
        QCOMPARE(store.footerLabel()->text(), QStringLiteral("Each one opens in the App Store."));

        // A direct build with nothing to list: the See-all row and the long footer.
        KindredListView direct(listOf({}, dir / "b", transport), environment("en"));
        // rows() counts entry rows alone, so it is empty here although the See-all row stands in
        // the same layout.
        QVERIFY(direct.rows().isEmpty());
        QVERIFY(direct.seeAllRow() != nullptr);
        QCOMPARE(direct.footerLabel()->text(),
                 QStringLiteral("App Store apps open in the App Store; the others open on maker.example."));
        QCOMPARE(direct.footer(), direct.footerLabel()->text());
    }

    void entryWithoutLinkGetsNoRow() {
        TestSupport::TempDir dir;
        TestSupport::HeldTransport transport;
        KindredListView view(
            listOf({entry("a"), entry("broken", "https://maker.example/a b"), entry("c")}, dir / "c", transport),
            environment("en"));
        QCOMPARE(view.rows().size(), 2);
        QCOMPARE(view.rows()[0]->app().id, std::string("a"));
        QCOMPARE(view.rows()[1]->app().id, std::string("c"));
    }

    void clicksOpenWebLinksOnly() {
        TestSupport::TempDir dir;
        TestSupport::HeldTransport transport;
        std::vector<std::string> opened;
        KindredListView view(
            listOf({entry("a"), entry("f", "file:///etc/passwd"), entry("u", "https://user@maker.example/u")},
                   dir / "c", transport),
            environment("en", &opened));
        // All three links form, so all three entries get rows; the refusal comes at the click, in
        // open().
        QCOMPARE(view.rows().size(), 3);
        for (KindredRow* row : view.rows()) row->click();
        view.seeAllRow()->click();
        // Four clicks give two openings: the file address fails on its scheme, the other on its
        // user part, and the entry "a" and the See-all row pass.
        QCOMPARE(opened.size(), std::size_t(2));
        QCOMPARE(opened[0],
                 std::string("https://maker.example/mac/a?utm_source=halvane&utm_medium=mac-app&utm_campaign=kindred"));
        QCOMPARE(opened[1], view.seeAllRow()->link());
    }

    void showingRefreshesAndFollowsTheList() {
        TestSupport::TempDir dir;
        TestSupport::HeldTransport transport;
        transport.answer(200, encodeFeed(feed({entry("n1"), entry("n2")})));
        KindredListView view(listOf({entry("old")}, dir / "c", transport), environment("en"));
        // The spy is made before show(), so it cannot miss the end of the first refresh.
        QSignalSpy ended(&view, &KindredListView::refreshEnded);
        view.show();
        // QTRY_COMPARE keeps the event loop turning, which the queued result needs in order to run
        // on this thread.
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(view.list().source(), KindredSource::network);
        QCOMPARE(view.rows().size(), 2);
        QVERIFY(KindredList::memory().has_value());
        // The list itself says its entries came from the network, while the copy left in memory is
        // marked as cached for whoever starts from it next.
        QCOMPARE(KindredList::memory()->source, KindredSource::cache);

        // Shown again the same day: no request.
        view.hide();
        view.show();
        // The signal comes again although nothing is fetched: it marks the end of a refresh, not
        // the arrival of data. The request count below stays at 1.
        QTRY_COMPARE(ended.count(), 2);
        QCOMPARE(transport.requests(), 1);

        // A new list from memory reads no file: the cache file now says otherwise.
        Platform::FileSystem::removeItem((dir / "c").appending("kindred.json"));
        KindredList again(config(), loader(dir / "c", transport), KindredList::MemoryCopy::used);
        QCOMPARE(again.apps().size(), std::size_t(2));
        QCOMPARE(again.source(), KindredSource::cache);
    }

    void refreshOutlivesItsView() {
        TestSupport::TempDir dir;
        TestSupport::HeldTransport transport;
        // Lets the held request go even when a check fails and returns early, so the background
        // work is not left waiting.
        TestSupport::ReleaseOnExit release(transport);
        transport.hold();
        transport.answer(200, encodeFeed(feed({entry("late")})));
        auto* view = new KindredListView(listOf({}, dir / "c", transport), environment("en"));
        view->show();
        // The view may be deleted only once the request is under way; deleted sooner, it would not
        // test a result that arrives late.
        QTRY_VERIFY(transport.waiting());
        delete view;
        transport.release();
        // The default poster belongs to the application object and not to the view, so the result
        // still runs here and fills the memory copy. The view's own callback finds its QPointer
        // null and does nothing.
        QTRY_VERIFY(KindredList::memory().has_value());
        QCOMPARE(KindredList::memory()->feed.apps.front().id, std::string("late"));
    }

    // Needs a process of its own, because the application object of this one has to live on for
    // the other tests.
    void applicationEndingDuringRefreshExitsCleanly() {
        TestSupport::TempDir dir;
        QProcess probe;
        probe.start(QStringLiteral(KINDRED_VIEW_EXIT_PROBE), {QString::fromStdString(dir.path())});
        // False also when the probe could not be started, so a missing program fails here and not
        // at the exit code.
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(probe.readAllStandardError().indexOf("ERROR") < 0, "sanitizer report");
    }

    void screenshotsOfTheList() {
        TestSupport::TempDir dir;
        TestSupport::HeldTransport transport;
        KindredEntry a = localizedEntry("a", "https://maker.example/mac/a", true);
        a.tint = "orange";
        a.symbol = "square.grid.2x2.fill";
        KindredEntry b = entry("b", "https://store.example/app/b/id3");
        b.tint = "purple";
        b.symbol = "no.such.symbol";
        KindredEntry c = entry("c");
        c.name = "<b>Tagged</b>";
        c.detail = "A longer line of detail that has to wrap onto a second line inside the row.";
        c.tint = "teal";
        auto list = listOf({a, b, c}, dir / "c", transport,
                           KindredConfig("halvane", "halvane", Distribution::direct, std::nullopt, NetworkUse::denied));
        KindredListView view(std::move(list), environment("es"));
        // A fixed width makes the long detail of the third entry wrap the same way on each run.
        view.resize(440, 400);
        QVERIFY(!TestSupport::saveScreenshot(view, QStringLiteral("kindred-list-es")).isEmpty());
        // What the photograph shows: the three entries in feed order, the
        // unknown symbol drawn as the generic one, the tagged name as plain
        // text, then the See-all row and the footer.
        const auto rows = view.rows();
        QCOMPARE(rows.size(), qsizetype(3));
        QCOMPARE(rows[0]->app().id, std::string("a"));
        QCOMPARE(rows[1]->app().id, std::string("b"));
        QCOMPARE(rows[2]->app().id, std::string("c"));
        QCOMPARE(rows[1]->tileSymbol(), std::string("app.fill"));
        QCOMPARE(rows[0]->tileColour(), KindredRow::tintColor("orange"));
        QCOMPARE(rows[2]->app().name, std::string("<b>Tagged</b>"));
        // isVisible() is true only when the parents are shown too, so this also tells that the
        // section was not hidden as empty.
        for (const KindredRow* row : rows) QVERIFY(row->isVisible());
        QVERIFY(view.seeAllRow() != nullptr && view.seeAllRow()->isVisible());
        QCOMPARE(view.footerLabel()->text(), view.footer());
    }
};

// Supplies main() with the application object that widgets and the default poster need. The
// include after it brings in the meta-object code for the test class, which is declared in a
// source file and not in a header.
QTEST_MAIN(KindredListViewTests)
#include "KindredListViewTests.moc"
