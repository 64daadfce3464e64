#include "TestRegistry.h"

#include "ActionsFixture.h"
#include "Marrowfen/actions/ActionTexts.h"
#include "MarrowfenKit/Quarantine.h"
#include "Platform/ExtendedAttributes.h"

#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::FinderAction;
using Platform::FileURL;
using TestSupport::ActionsFixture;
namespace Q = MarrowfenKit::Quarantine;

namespace {

// 2024-03-05 14:07:42 UTC
constexpr const char* firefoxMark = "0083;65e7271e;Firefox;9A1B";
constexpr long long firefoxSeconds = 0x65e7271e;

std::optional<std::string> mark(const FileURL& url) {
    return Platform::ExtendedAttributes::system().get(url.path(), Q::quarantineAttribute);
}

const std::string removes = "Unblocking removes the “downloaded from the internet” mark";
const std::string nothingSkipped =
    " The mark only records where a download came from: this system runs no check on it when a file opens, so no "
    "check is skipped. Undo puts the mark back.";

}  // namespace

class UnblockActionTests : public QObject {
    Q_OBJECT

private slots:
    void folderWithTwoFlaggedFilesAsksThenUnblocksThemWithUndo() {
        ActionsFixture f;
        auto folder = f.dir.folder("Downloads");
        auto a = f.dir.file("Downloads/a.dmg", "a");
        auto b = f.dir.file("Downloads/inner/b.zip", "b");
        f.dir.file("Downloads/plain.txt");
        Q::set(firefoxMark, a);
        Q::set(firefoxMark, b);

        // Return answers the first button: Cancel.
        f.perform(FinderAction::unblock, std::nullopt, std::nullopt, {folder});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(1));
        const Alert& ask = f.fakes.alerts.shown[0];
        QCOMPARE(ask.message, std::string("Unblock “Downloads”?"));
        QCOMPARE(ask.informativeText, "Downloaded by Firefox on @" + std::to_string(firefoxSeconds) + ".\n\n" +
                                          removes + " from 2 files." + nothingSkipped);
        QCOMPARE(ask.buttons, (std::vector<std::string>{"Cancel", "Unblock"}));
        QCOMPARE(ask.style, Alert::Style::warning);
        QCOMPARE(mark(a), std::optional<std::string>(firefoxMark));
        QVERIFY(f.undoTitles().empty());

        f.fakes.alerts.answers = {0, 1};
        f.perform(FinderAction::unblock, std::nullopt, std::nullopt, {folder});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(2));
        QCOMPARE(mark(a), std::nullopt);
        QCOMPARE(mark(b), std::nullopt);
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Unblock 2 Files"});
        QCOMPARE(f.notice(), std::string("Unblocked 2 files."));

        f.model.undoLast();
        f.drain();
        QCOMPARE(mark(a), std::optional<std::string>(firefoxMark));
        QCOMPARE(mark(b), std::optional<std::string>(firefoxMark));
        QCOMPARE(f.notice(), std::string("Undid Unblock 2 Files."));
    }

    void oneDownloadShowsWhoWhenAndWhereFrom() {
        ActionsFixture f;
        auto file = f.dir.file("setup.pkg");
        Q::set(firefoxMark, file);
        const std::string whereFroms =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
            "<string>https://example.com/setup.pkg</string><string>https://example.com/</string></array></plist>";
        QCOMPARE(Platform::ExtendedAttributes::system().set(file.path(), Q::whereFromAttribute, whereFroms), 0);
        f.fakes.alerts.answers = {1};

        f.actions.unblock({file});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown[0].message, std::string("Unblock “setup.pkg”?"));
        QCOMPARE(f.fakes.alerts.shown[0].informativeText,
                 "Downloaded by Firefox on @" + std::to_string(firefoxSeconds) +
                     " from https://example.com/setup.pkg.\n\n" + removes + " from this file." + nothingSkipped);
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Unblock 1 File"});
        QCOMPARE(f.notice(), std::string("Unblocked “setup.pkg”."));
    }

    void anOriginMarkShowsWhereFromAndComesBackWithItsReferrer() {
        ActionsFixture f;
        auto file = f.dir.file("disk.iso");
        const std::string origin = "https://me:s3cret@example.com/disk.iso", referrer = "https://example.com/";
        auto& xattrs = Platform::ExtendedAttributes::system();
        QCOMPARE(xattrs.set(file.path(), Q::originAttribute, origin), 0);
        QCOMPARE(xattrs.set(file.path(), Q::referrerAttribute, referrer), 0);
        f.fakes.alerts.answers = {1};

        f.actions.unblock({file});
        f.drain();
        // The password stored in the address is not shown.
        QCOMPARE(f.fakes.alerts.shown[0].informativeText,
                 "From https://me@example.com/disk.iso.\n\n" + removes + " from this file." + nothingSkipped);
        QCOMPARE(xattrs.get(file.path(), Q::originAttribute), std::nullopt);
        QCOMPARE(xattrs.get(file.path(), Q::referrerAttribute), std::nullopt);
        QCOMPARE(f.notice(), std::string("Unblocked “disk.iso”."));

        f.model.undoLast();
        f.drain();
        QCOMPARE(xattrs.get(file.path(), Q::originAttribute), std::optional(origin));
        QCOMPARE(xattrs.get(file.path(), Q::referrerAttribute), std::optional(referrer));
    }

    void shownSourcesLeaveOutPasswords_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("password") << "https://me:pw@example.com/a"
                                  << "https://me@example.com/a";
        QTest::newRow("empty user") << "ftp://:pw@example.com"
                                    << "ftp://@example.com";
        QTest::newRow("@ in the password") << "https://me:p@w@example.com:8080/a?b@c"
                                           << "https://me@example.com:8080/a?b@c";
        QTest::newRow("user only") << "https://me@example.com/a"
                                   << "https://me@example.com/a";
        QTest::newRow("@ after the host") << "https://example.com/a:b@c"
                                          << "https://example.com/a:b@c";
        QTest::newRow("port") << "http://127.0.0.1:8080/x"
                              << "http://127.0.0.1:8080/x";
        QTest::newRow("not a URL") << "a:b@c"
                                   << "a:b@c";
        QTest::newRow("empty authority") << "file:///a:b@c"
                                         << "file:///a:b@c";
    }
    void shownSourcesLeaveOutPasswords() {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        MarrowfenKit::QuarantineInfo info;
        info.whereFrom = {source.toStdString()};
        QCOMPARE(ActionTexts::unblockDetails(info, {}), "From " + shown.toStdString() + ".\n\n");
    }

    void nothingFlaggedSaysSoForOneOrSeveral() {
        ActionsFixture f;
        auto a = f.dir.file("a.txt");
        auto b = f.dir.file("b.txt");
        // A referrer alone does not mark a download.
        QCOMPARE(Platform::ExtendedAttributes::system().set(a.path(), Q::referrerAttribute, "https://example.com/"), 0);
        f.actions.unblock({a});
        f.actions.unblock({a, b});
        f.actions.unblock({});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(3));
        for (const auto& alert : f.fakes.alerts.shown) QCOMPARE(alert.message, std::string("Nothing to unblock"));
        QCOMPARE(f.fakes.alerts.shown[0].informativeText,
                 std::string("“a.txt” isn't marked as downloaded, so there is no mark to remove."));
        const std::string several = "None of these items are marked as downloaded, so there is no mark to remove.";
        QCOMPARE(f.fakes.alerts.shown[1].informativeText, several);
        QCOMPARE(f.fakes.alerts.shown[2].informativeText, several);
        QVERIFY(f.undoTitles().empty());
    }
};

HALVANE_TEST_CLASS(UnblockActionTests)
#include "UnblockActionTests.moc"
