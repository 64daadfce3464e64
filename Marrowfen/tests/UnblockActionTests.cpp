#include "TestRegistry.h"

#include "ActionsFixture.h"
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
    return Platform::ExtendedAttributes::system().get(url.path(), Q::attribute);
}

const std::string gatekeeper =
    "macOS checks downloaded apps and files with Gatekeeper the first time they open. Unblocking skips that check";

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
                                          gatekeeper +
                                          " for 2 files. Only do it for downloads you trust. Undo puts the block back.");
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
                     " from https://example.com/setup.pkg.\n\n" + gatekeeper +
                     " for this file. Only do it for downloads you trust. Undo puts the block back.");
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Unblock 1 File"});
        QCOMPARE(f.notice(), std::string("Unblocked “setup.pkg”."));
    }

    void nothingFlaggedSaysSoForOneOrSeveral() {
        ActionsFixture f;
        auto a = f.dir.file("a.txt");
        auto b = f.dir.file("b.txt");
        f.actions.unblock({a});
        f.actions.unblock({a, b});
        f.actions.unblock({});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(3));
        for (const auto& alert : f.fakes.alerts.shown) QCOMPARE(alert.message, std::string("Nothing to unblock"));
        QCOMPARE(f.fakes.alerts.shown[0].informativeText,
                 std::string("“a.txt” isn't marked as downloaded, so macOS won't block it."));
        const std::string several = "None of these items are marked as downloaded, so macOS won't block them.";
        QCOMPARE(f.fakes.alerts.shown[1].informativeText, several);
        QCOMPARE(f.fakes.alerts.shown[2].informativeText, several);
        QVERIFY(f.undoTitles().empty());
    }
};

HALVANE_TEST_CLASS(UnblockActionTests)
#include "UnblockActionTests.moc"
