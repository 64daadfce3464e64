/*
 * Runs the send-to action on files in a temporary folder and compares what it leaves behind: files
 * on disk, undo titles, the recorded change, notices and alerts. perform() posts its notice at
 * once but leaves the file work queued, so the tests call drain() before they look at results. Two
 * tests leave that pattern: the quitting one copies on real threads and holds them at a gate
 * through a globally installed hook, and the mail one starts a stub program in place of xdg-email.
 */
#include "TestRegistry.h"

#include "ActionsFixture.h"
#include "Gate.h"
#include "Platform/FileSystem.h"
#include "Platform/Seams.h"
#include "StubPrograms.h"
#include "ZipReading.h"

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace Marrowfen;
using MarrowfenKit::FileChange;
using MarrowfenKit::FinderAction;
using MarrowfenKit::Move;
using Platform::FileURL;
using TestSupport::ActionsFixture;
namespace fs = Platform::FileSystem;

namespace {

// Holds every copied file after the first `holdAfter` at the gate, from the
// moment it is created (the copy runs on several threads).
struct HeldCopy {
    static constexpr int holdAfter = 100;
    // The hook is installed as a plain function and can capture nothing, so its state is static.
    // The pointer must be set before the hook is installed and stay valid until it is removed,
    // since the hook uses it unchecked.
    static inline TestSupport::Gate* gate = nullptr;
    static inline std::atomic<int> created = 0;

    static void hook(Platform::Seams::Step step, std::uint64_t) {
        if (step != Platform::Seams::Step::copyCreated) return;
        // The atomic increment gives each thread its own number: the file that makes it 100 goes
        // on, the one that makes it 101 is the first to wait.
        if (++created > holdAfter) gate->pass();
    }
};

}  // namespace

class SendToActionTests : public QObject {
    Q_OBJECT

private slots:
    void copyToDesktopKeepsBothOnTheSecondRun() {
        ActionsFixture f;
        auto desktop = f.dir.folder("home/Desktop");
        auto a = f.dir.file("src/a.txt", "a");

        f.perform(FinderAction::sendTo, "desktop", std::nullopt, {a});
        QCOMPARE(f.notice(), std::string("Copying “a.txt” to Desktop…"));
        QVERIFY(!fs::exists(desktop.appending("a.txt")));  // the copy runs as file work
        f.drain();
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Copy 1 Item to Desktop"});
        QVERIFY(f.lastChange() == FileChange::created({desktop.appending("a.txt")}));
        QCOMPARE(f.notice(), std::string("Copied 1 item to Desktop."));

        f.perform(FinderAction::sendTo, "desktop", std::nullopt, {a});
        f.drain();
        // The first run has taken a.txt, so the second copy gets a numbered name instead of
        // replacing it.
        QCOMPARE(fs::readFile(desktop.appending("a 2.txt")), std::string("a"));
        QCOMPARE(f.notice(), std::string("Copied 1 item to Desktop (1 kept both with a new name)."));
        QVERIFY(fs::exists(a));
        QVERIFY(f.fakes.workspace.revealed.empty());  // copies are not shown
    }

    void optionMovesUnlessMovingIsTheDefault() {
        ActionsFixture f;
        auto documents = f.dir.folder("home/Documents");
        auto a = f.dir.file("src/a.txt");
        auto b = f.dir.file("src/b.txt");

        // The last argument stands for the option key, which swaps the configured default: with
        // sendToMoves off it moves, and with it on, below, it copies.
        f.perform(FinderAction::sendTo, "documents", std::nullopt, {a}, true);
        QCOMPARE(f.notice(), std::string("Moving “a.txt” to Documents…"));
        f.drain();
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Move 1 Item to Documents"});
        QVERIFY(f.lastChange() == FileChange::moved({Move(a, documents.appending("a.txt"))}));
        QCOMPARE(f.notice(), std::string("Moved 1 item to Documents."));
        QVERIFY(!fs::exists(a));

        f.model.config.modify([](auto& config) { config.sendToMoves = true; });
        f.perform(FinderAction::sendTo, "documents", std::nullopt, {b}, true);
        f.drain();
        QCOMPARE(f.undoTitles().back(), std::string("Copy 1 Item to Documents"));
        QVERIFY(fs::exists(b));
    }

    void movingItemsAlreadyThereRecordsNothing() {
        ActionsFixture f;
        f.model.config.modify([](auto& config) { config.sendToMoves = true; });
        auto downloads = f.dir.folder("home/Downloads");
        // The sources already lie in the destination, so there is nothing to move; this shows only
        // in the file work, after the first notice has announced a move.
        std::vector<FileURL> items{f.dir.file("home/Downloads/1"), f.dir.file("home/Downloads/2"),
                                   f.dir.file("home/Downloads/3")};
        f.perform(FinderAction::sendTo, "downloads", std::nullopt, items);
        QCOMPARE(f.notice(), std::string("Moving 3 items to Downloads…"));
        f.drain();
        QCOMPARE(f.notice(), std::string("They're already in Downloads."));
        QVERIFY(f.undoTitles().empty());
        QVERIFY(f.fakes.alerts.shown.empty());
    }

    void deletedFavouriteRefusesTheCopy() {
        ActionsFixture f;
        auto a = f.dir.file("src/a.txt");
        f.perform(FinderAction::sendTo, "folder:" + (f.dir / "Projects").path(), std::nullopt, {a});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(1));
        QCOMPARE(f.fakes.alerts.shown[0].message, std::string("Couldn't copy everything"));
        QCOMPARE(f.fakes.alerts.shown[0].informativeText, std::string("“Projects” isn't a folder."));
        QVERIFY(f.undoTitles().empty());
    }

    void copyStoppingAtTheThirdOfFourKeepsAndRecordsTheFirstTwo() {
        ActionsFixture f;
        auto dest = f.dir.folder("dest");
        // A name of 254 bytes that is taken in the destination: its free
        // name "<name> 2" is longer than a name may be.
        const std::string longName(254, 'n');
        // 254 bytes still fit the usual limit of 255, so both files can be made, but the added "
        // 2" brings the free name to 256.
        f.dir.file("dest/" + longName);
        std::vector<FileURL> items{f.dir.file("src/1.txt"), f.dir.file("src/2.txt"), f.dir.file("src/" + longName),
                                   f.dir.file("src/4.txt")};

        f.perform(FinderAction::sendTo, "folder:" + dest.path(), std::nullopt, items);
        QCOMPARE(f.notice(), std::string("Copying 4 items to dest…"));
        f.drain();
        // Items are copied in the order given, so the failure at the third leaves 1.txt and 2.txt
        // recorded for undo and 4.txt never started.
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Copy 2 Items to dest"});
        QVERIFY(f.lastChange() == FileChange::created({dest.appending("1.txt"), dest.appending("2.txt")}));
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(1));
        QCOMPARE(f.fakes.alerts.shown[0].message, std::string("Couldn't copy everything"));
        const std::string text = f.fakes.alerts.shown[0].informativeText;
        const std::string start = "2 copied first (on Undo History). “" + longName + "”: ";
        QVERIFY2(text.starts_with(start), text.c_str());
        QVERIFY2(text.find("File name too long") != std::string::npos, text.c_str());
        QVERIFY(!fs::exists(dest.appending("4.txt")));
    }

    void zipOfTwoFilesMakesArchiveBesideThem() {
        ActionsFixture f;
        auto x = f.dir.folder("x");
        auto a = f.dir.file("x/a.txt", "alpha");
        auto b = f.dir.file("x/b.txt", "beta");
        // Takes the default name, so that the new archive has to become Archive 2.zip.
        f.dir.file("x/Archive.zip", "taken");

        f.perform(FinderAction::sendTo, "zip", std::nullopt, {a, b});
        QCOMPARE(f.notice(), std::string("Compressing 2 items…"));
        f.drain();
        const FileURL archive = x.appending("Archive 2.zip");
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Compress 2 Items"});
        QVERIFY(f.lastChange() == FileChange::created({archive}));
        QCOMPARE(f.notice(), std::string("Made “Archive 2.zip”."));
        // Unlike copies, a new archive is revealed to the user: one request that holds one file.
        QCOMPARE(f.fakes.workspace.revealed, std::vector<std::vector<FileURL>>{{archive}});
        bool ok = false;
        std::vector<std::string> names;
        for (const auto& entry : TestSupport::readZip(archive.path(), &ok)) names.push_back(entry.name);
        QVERIFY(ok);
        QCOMPARE(names, (std::vector<std::string>{"a.txt", "b.txt"}));
    }

    void zipOfAMissingItemSaysWhy() {
        ActionsFixture f;
        f.perform(FinderAction::sendTo, "zip", std::nullopt, {f.dir / "gone.txt"});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(1));
        QCOMPARE(f.fakes.alerts.shown[0].message, std::string("Couldn't make the zip"));
        QCOMPARE(f.fakes.alerts.shown[0].informativeText, std::string("“gone.txt” isn't there any more."));
        QVERIFY(f.undoTitles().empty());
    }

    // The copy is held after its 100th file was created (so some files are
    // there and others not) when quitting begins; released, it is still
    // left whole: every file at its own name with all its bytes, nothing
    // staged under another name.
    void quittingNeverCutsACopyOffHalfWay() {
        // Declared before the fixture that is given its address, so it outlives the fixture. Real
        // threads are needed because a held copy would otherwise block the test itself.
        ThreadExecutor executor(2);
        ActionsFixture f(ActionsFixture::Settings::file, ActionsFixture::Launchers::fake, nullptr, &executor);
        auto desktop = f.dir.folder("home/Desktop");
        std::vector<FileURL> items;
        for (int i = 0; i < 300; ++i) items.push_back(f.dir.file("src/" + std::to_string(i), "x"));
        TestSupport::Gate gate;
        HeldCopy::gate = &gate;
        HeldCopy::created = 0;
        Platform::Seams::install(HeldCopy::hook);
        // Made after the gate and so destroyed before it: the hook is removed, on an early return
        // too, before the gate it points to is gone.
        const auto uninstall = qScopeGuard([] { Platform::Seams::install(nullptr); });

        f.perform(FinderAction::sendTo, "desktop", std::nullopt, items);
        QVERIFY(gate.waitForArrivals(1));
        // Some files are created, far from all: each copying thread stops
        // at the gate.
        QVERIFY(HeldCopy::created.load() > HeldCopy::holdAfter && HeldCopy::created.load() < 300);
        // Quitting begins while the copy is held; the gate opens only after.
        TestSupport::Signal quitting;
        // shutDown() blocks this thread until the copy ends, and the copy waits for the gate, so
        // another thread has to open it. No check that can return early may stand before join():
        // destroying a joinable thread ends the program.
        std::thread opener([&] {
            quitting.waitSet();
            gate.open();
        });
        quitting.set();
        f.model.fileWork.shutDown();  // as at quit: waits for the copy under way
        opener.join();
        QVERIFY(gate.waitForPassed(1));

        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(desktop.path())) {
            names.push_back(entry.path().filename().string());
        }
        // All or nothing: a copy cut off would leave a count in between, such as the 100 files
        // that were let through.
        QVERIFY2(names.empty() || names.size() == 300, std::to_string(names.size()).c_str());
        for (const std::string& name : names) {
            const int index = std::stoi(name);  // a staged or hidden name fails here
            // stoi stops at the first character that is no digit, so 12.tmp would give 12; turning
            // the number back into text catches such a name.
            QCOMPARE(name, std::to_string(index));
            QCOMPARE(fs::readFile(desktop.appending(name)), std::string("x"));
        }
        // The result is dropped: nothing recorded or shown after quitting
        // began, also once the worker's answer has reached the UI thread.
        executor.waitForIdle();
        // Delivers what the worker posted; without this turn the checks below could pass merely
        // because the answer had not arrived.
        QCoreApplication::sendPostedEvents();
        QVERIFY(f.undoTitles().empty());
        QCOMPARE(f.notice(), std::string("Copying 300 items to Desktop…"));
    }

    void mailAttachesFilesAndRefusesFolders() {
        TestSupport::StubPrograms stubs;
        stubs.add("xdg-email");
        ActionsFixture f(ActionsFixture::Settings::file, ActionsFixture::Launchers::system);
        // The name holds a quote and a command substitution: if a shell ever expanded it, a file
        // named x would appear, which the test looks for near its end.
        auto file = f.dir.file("it's $(touch x).txt");
        auto folder = f.dir.folder("folder");

        // Cleared first, so that a notice posted by sharing would show up below.
        f.model.lastNotice.set(std::nullopt);
        f.perform(FinderAction::sendTo, "mail", std::nullopt, {file});
        QVERIFY(stubs.runs("xdg-email").empty());  // checked on the reading executor first
        QCOMPARE(f.drain(), 1);
        QVERIFY(stubs.waitForRuns("xdg-email", 1));
        auto run = stubs.runs("xdg-email").front();
        // The first entry of a recorded run is the working directory, not an argument.
        QCOMPARE(std::vector<std::string>(run.begin() + 1, run.end()),
                 (std::vector<std::string>{"--attach", file.path()}));
        QVERIFY(f.fakes.alerts.shown.empty());
        QCOMPARE(f.model.lastNotice.get(), std::nullopt);  // sharing posts no notice
        QCOMPARE(f.fakes.activation.calls.back(), FakeAppActivation::Call::activate);

        // One folder among the items refuses the whole selection, and the program isn't started
        // for the file either.
        f.perform(FinderAction::sendTo, "mail", std::nullopt, {file, folder});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(1));
        QCOMPARE(f.fakes.alerts.shown[0].message, std::string("Can't share"));
        QCOMPARE(f.fakes.alerts.shown[0].informativeText,
                 std::string("Mail isn't set up, so there's no new message to attach them to."));

        // xdg-email finds no mail program set up: the same alert, and no
        // notice of anything done.
        stubs.add("xdg-email", 3);
        f.perform(FinderAction::sendTo, "mail", std::nullopt, {file});
        f.drain();
        // The refusal is known only when the program has ended, so drain() isn't enough and the
        // event loop has to run until the second alert.
        QVERIFY(QTest::qWaitFor([&] { return f.fakes.alerts.shown.size() == 2; }, 5000));
        QCOMPARE(f.fakes.alerts.shown[1].message, std::string("Can't share"));
        QCOMPARE(f.fakes.alerts.shown[1].informativeText,
                 std::string("Mail isn't set up, so there's no new message to attach them to."));
        QCOMPARE(f.model.lastNotice.get(), std::nullopt);

        f.perform(FinderAction::sendTo, "airdrop", std::nullopt, {file});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.back().informativeText,
                 std::string("Sending to nearby devices isn't available on this computer."));
        // Only the two mails of the file alone started the program, once with success and once
        // with status 3; the folder and the nearby transfer didn't.
        QCOMPARE(stubs.runs("xdg-email").size(), std::size_t(2));
        QVERIFY(!fs::exists(f.dir / "x"));
        QCOMPARE(f.drain(), 0);  // sharing is no file work
    }
};

HALVANE_TEST_CLASS(SendToActionTests)
#include "SendToActionTests.moc"
#include "Marrowfen/doubles/FakeAppActivation.h"
