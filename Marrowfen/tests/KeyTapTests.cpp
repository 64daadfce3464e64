// The key tap over fake layers: what each key-down is answered with, what is
// posted to the file manager, and which layers are asked on the way; the
// wait for the file manager's Copy and the pasteboard watch on the manual
// clock; installing and removing the tap.

#include "AppTestSupport.h"
#include "TempDir.h"
#include "TestRegistry.h"

#include "Marrowfen/doubles/FakeFileManagerBus.h"
#include "Marrowfen/doubles/FakeFinderBridge.h"
#include "Marrowfen/doubles/FakeFocusInspector.h"
#include "Marrowfen/doubles/FakeKeyPoster.h"
#include "Marrowfen/doubles/FakeKeySource.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/doubles/FakeRunningApps.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/KeySource.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/DesktopFinderBridge.h"
#include "Marrowfen/Desktop/KeyEvent.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/model/PanelServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Marrowfen;
using MarrowfenKit::PendingCut;
using MarrowfenKit::TapContext;
using MarrowfenKit::TapKey;
using Platform::FileURL;

namespace {

using Log = std::vector<std::string>;

// The fake running applications, logging each question.
class LoggingRunningApps final : public RunningApps {
public:
    // Both references must outlive this wrapper, so Rig declares its fakes and its log ahead of
    // it.
    LoggingRunningApps(FakeRunningApps& fake, Log& log) : fake_(fake), log_(log) {}
    // A question is logged before the fake answers it, so the log keeps the order of the calls. No
    // expected list in these tests names this call, so one made during a compared step fails the
    // comparison.
    std::vector<RunningApp> withIdentifier(const std::string& id) const override {
        log_.emplace_back("withIdentifier");
        return fake_.withIdentifier(id);
    }
    std::optional<RunningApp> frontmost() const override {
        log_.emplace_back("frontmost");
        return fake_.frontmost();
    }
    std::optional<std::vector<WindowInfo>> windowList() const override {
        log_.emplace_back("windowList");
        return fake_.windowList();
    }
    // This and isAvailable() go straight to the fake and leave no entry, so the compared logs say
    // nothing about whether the tap asked them.
    std::optional<double> primaryScreenTop() const override { return fake_.primaryScreenTop(); }
    bool isAvailable() const override { return fake_.isAvailable(); }
    bool activate(const RunningApp& app) override {
        log_.emplace_back("activate");
        return fake_.activate(app);
    }

private:
    FakeRunningApps& fake_;
    Log& log_;
};

// A pasteboard (fake or real), logging each use.
class LoggingPasteboard final : public Pasteboard {
public:
    // The tap listens to the wrapper, while the tests and the clipboard change the inner
    // pasteboard. The two subscriptions bridge that gap: each signal of the inner one raises the
    // same counter here by one. The inner counter's own value is ignored, so the two need not
    // start equal. Without the forwarding, an outside change would reach the tap through its timed
    // looks at the change count at best.
    LoggingPasteboard(Pasteboard& inner, Log& log)
        : inner_(inner),
          log_(log),
          forward_(inner.outsideChanges.observe([this](const auto&) { outsideChanges.modify([](auto& n) { ++n; }); })),
          forwardWrites_(inner.ownWrites.observe([this](const auto&) { ownWrites.modify([](auto& n) { ++n; }); })) {}
    // Reads through the wrapper are counted, so tests that need the count for themselves read the
    // fake directly and leave the log as it was.
    std::int64_t changeCount() const override {
        log_.emplace_back("changeCount");
        return inner_.changeCount();
    }
    void writeText(const std::string& text) override {
        log_.emplace_back("writeText");
        inner_.writeText(text);
    }
    std::optional<std::string> text() const override {
        log_.emplace_back("text");
        return inner_.text();
    }
    void writeFileURLs(const std::vector<FileURL>& urls) override {
        log_.emplace_back("writeFileURLs");
        inner_.writeFileURLs(urls);
    }
    std::vector<FileURL> fileURLs() const override {
        log_.emplace_back("fileURLs");
        return inner_.fileURLs();
    }
    std::vector<FileURL> markedCut() const override {
        log_.emplace_back("markedCut");
        return inner_.markedCut();
    }

private:
    Pasteboard& inner_;
    Log& log_;
    // Held as members because forwarding has to last as long as the wrapper; the callbacks capture
    // `this`.
    Subscription forward_;
    Subscription forwardWrites_;
};

// An arbitrary process id. Posted keystrokes are compared with it, which shows that they were
// addressed to the frontmost file manager.
constexpr pid_t finderPID = 501;

// Command is the default because most keys here are Command shortcuts. A key without it passes 0,
// as `escape` does.
KeyEvent key(std::int64_t code, std::uint64_t flags = KeyFlags::command) {
    KeyEvent event;
    event.keyCode = code;
    event.flags = flags;
    return event;
}
// Takes the event by value and returns the changed copy, so the shared constants such as commandX
// stay as they are.
KeyEvent repeated(KeyEvent event) {
    event.autoRepeat = true;
    return event;
}
// Gives an event the user data that the program's own keystrokes carry. The tap lets such an event
// through before it asks anything, which keeps it from answering its own posted Copy.
KeyEvent marked(KeyEvent event) {
    event.sourceUserData = syntheticEventMarker;
    return event;
}
// Starts from Command-X, which the tap swallows when it comes as a key-down in the file manager.
// If such an event passes, it is therefore its type that decided, not its key.
KeyEvent ofType(std::uint32_t type) {
    KeyEvent event = key(KeyCode::x);
    event.type = type;
    return event;
}

const KeyEvent commandX = key(KeyCode::x);
const KeyEvent commandC = key(KeyCode::c);
const KeyEvent commandV = key(KeyCode::v);
const KeyEvent commandL = key(KeyCode::l);
const KeyEvent escape = key(KeyCode::escape, 0);

// A tap over fake layers with the file manager frontmost, two files on disk
// and every question to the running applications and the pasteboard in one
// log. Pass `pasteboard` or `bridge` to use another form than the fake one.
struct Rig {
    // The model and the tap are built before this body runs, at a time when no file manager is
    // frontmost yet and trust is not yet set. The tap's constructor must not depend on either. A
    // pasteboard or bridge passed in is held by reference and must be declared before the Rig.
    explicit Rig(Pasteboard* pasteboard = nullptr, FinderBridge* bridge = nullptr)
        : loggingPasteboard(pasteboard ? *pasteboard : fakes.pasteboard, log),
          finderBridge(bridge ? *bridge : fakes.finder) {
        fakes.runningApps.front = finder;
        fakes.runningApps.apps = {finder};
        fakes.finder.finder = finder;
        // start() refuses without this trust and does not even ask the key source. Tests of the
        // untrusted case turn it off again.
        fakes.accessibility.trusted = true;
        // These are real files because a paste checks that the cut items still exist: with one of
        // them removed, Command-V drops the cut and passes.
        first = dir.file("a.txt", "a");
        second = dir.file("b.txt", "b");
    }

    // Clears every log, so a step's questions can be compared alone.
    void clearLogs() {
        // The file manager bus's calls and the go-to panel's showings are not cleared here, so
        // checks on those cover the whole test. After this call lastHUD() has nothing to return
        // until the display is told something new, as back() on an empty vector is undefined.
        log.clear();
        fakes.finder.calls.clear();
        fakes.finder.postedKeys.clear();
        panels.cutHUD.updates.clear();
        keys.calls.clear();
    }

    // A pending cut of the two files, as the context menu makes it.
    void pendingCut() {
        // Goes through the tap's own cut(), which needs neither start() nor a key. That call
        // writes the pasteboard and updates the display, so the logs are cleared afterwards and
        // the next step starts from empty ones.
        tap.cut({first, second});
        clearLogs();
    }
    // The file manager's Copy landed with these items.
    void finderCopied(std::vector<FileURL> items) { fakes.pasteboard.outsideFileURLs(std::move(items)); }

    // What the cut display was last told.
    FakeCutHUD::Update lastHUD() const { return panels.cutHUD.updates.back(); }
    // Whether the display was ever given a cut.
    bool displayShowedACut() const {
        // Looks at the updates since the last clearLogs(), including those that told the display
        // not to show the cut.
        for (const auto& update : panels.cutHUD.updates) {
            if (update.cut) return true;
        }
        return false;
    }
    int count(const std::string& call) const { return static_cast<int>(std::count(log.begin(), log.end(), call)); }

    // Members are built in the order they stand in, and that order matters: the log and the fakes
    // come before the wrappers that refer to them, the wrappers before `layers`, and `layers`
    // before the model and the tap. Moving one up would hand out a reference to something not yet
    // built.
    const RunningApp finder{finderPID, std::string(gnomeFilesIdentifier), "file manager"};
    TestSupport::TempDir dir;
    FileURL first, second;
    Log log;
    FakeLayers fakes;
    LoggingRunningApps runningApps{fakes.runningApps, log};
    LoggingPasteboard loggingPasteboard;
    FinderBridge& finderBridge;
    // The arguments are positional. Three places differ from the plain fakes: the logging
    // pasteboard, the logging running applications and the chosen bridge. The manual clock is the
    // fake scheduler, so waits and watches move when a test calls advance().
    Layers layers{fakes.scheduler,       fakes.executor,          loggingPasteboard,  fakes.workspace,
                  fakes.alerts,          fakes.activation,        fakes.windowOpener, fakes.loginItems,
                  fakes.trash,           fakes.fileManagers,      runningApps,        fakes.accessibility,
                  fakes.extensionStatus, fakes.automationConsent, fakes.focus,        fakes.keyPoster,
                  fakes.commands,        fakes.extensionRegistry, fakes.beep,         finderBridge};
    FakePanelServices panels;
    AppModel model{layers, std::nullopt, panels.services()};
    FakeKeySource keys;
    // Declared last, so it is destroyed first, while the key source, model, panels and layers it
    // uses still exist.
    KeyTap tap{layers, model, panels.services(), keys};
};

// One row of the key table: the world before the key, the key, and what
// must come of it.
struct HandleCase {
    // Rows use designated initializers, which must follow the order of these fields. The defaults
    // describe the plainest row: the file manager in front, both settings on, nothing pending, the
    // key passed on and nothing asked. A row therefore names just what departs from that.
    const char* name;
    KeyEvent event;
    // States set up before the key: `vanishedItemCut` is a pending cut with one file removed from
    // disk afterwards, and `awaitingCopy` is the time after Command-X while its Copy has not
    // landed. In that last state no cut is pending yet.
    enum class Before { idle, pendingCut, vanishedItemCut, awaitingCopy } before = Before::idle;
    bool finderFrontmost = true;
    bool cutPaste = true;
    bool goToShortcut = true;
    bool editing = false;

    // What handle() must return: true keeps the key from the application, false lets it go on.
    bool swallowed = false;
    // An empty list is an expectation too: the key must pass without a single logged question.
    // Calls to the finder bridge go to a separate log, so the order between, say, changeCount and
    // isFinderEditingText is not checked.
    Log asked{};  // running applications and pasteboard, in order
    Log finderCalls{};
    std::vector<FakeFinderBridge::PostedKey> posted{};
    // Checked in three places at once: the machine, the model and the pasteboard watch must agree
    // on it.
    bool cutAfter = false;  // a cut is still pending
};

using Before = HandleCase::Before;
// The expected questions of a key that is one of ours but has nothing to do, because another
// application is in front, its setting is off or no cut is there to end. It costs one question and
// stops before the editing query.
const Log frontmostOnly{"frontmost"};
// The questions of a key that goes on to the machine. The change count is read so that a cut can
// be judged against the pasteboard as it is now. The row that posts Copy lists a second
// changeCount, which falls inside handle() itself, before any timed look.
const Log gatheredFacts{"frontmost", "changeCount"};
const Log editingQuery{"isFinderEditingText"};

// Built once at the first call and kept until the program ends, so the row index, the name
// pointers and the reference taken in the test stay valid between the data function and the test
// runs.
const std::vector<HandleCase>& handleCases() {
    static const std::vector<HandleCase> cases{
        {.name = "marked Command-C passes untouched, cut kept",
         .event = marked(commandC),
         .before = Before::pendingCut,
         .cutAfter = true},
        {.name = "marked Move Item Here passes untouched",
         .event = marked(key(KeyCode::v, KeyFlags::command | KeyFlags::option)),
         .before = Before::pendingCut,
         .cutAfter = true},
        {.name = "tap disabled by time-out passes",
         .event = ofType(KeyEventType::tapDisabledByTimeout),
         .before = Before::pendingCut,
         .cutAfter = true},
        {.name = "another event type passes", .event = ofType(11), .before = Before::pendingCut, .cutAfter = true},
        {.name = "Command-Shift-X is no key of ours",
         .event = key(KeyCode::x, KeyFlags::command | KeyFlags::shift),
         .before = Before::pendingCut,
         .cutAfter = true},
        {.name = "bare X is no key of ours", .event = key(KeyCode::x, 0)},
        {.name = "Command-X in another application: pass, cut kept",
         .event = commandX,
         .before = Before::pendingCut,
         .finderFrontmost = false,
         .asked = frontmostOnly,
         .cutAfter = true},
        {.name = "Escape in another application: pass, cut kept",
         .event = escape,
         .before = Before::pendingCut,
         .finderFrontmost = false,
         .asked = frontmostOnly,
         .cutAfter = true},
        {.name = "Command-V in another application: pass, cut kept",
         .event = commandV,
         .before = Before::pendingCut,
         .finderFrontmost = false,
         .asked = frontmostOnly,
         .cutAfter = true},
        {.name = "Command-X with cutting off passes before the editing query",
         .event = commandX,
         .cutPaste = false,
         .asked = frontmostOnly},
        {.name = "Command-L with the shortcut off passes before the editing query",
         .event = commandL,
         .goToShortcut = false,
         .asked = frontmostOnly},
        {.name = "Command-C with nothing to end passes before the editing query",
         .event = commandC,
         .asked = frontmostOnly},
        {.name = "Command-V with nothing to move passes before the editing query",
         .event = commandV,
         .asked = frontmostOnly},
        {.name = "Escape with nothing to end passes before the editing query", .event = escape, .asked = frontmostOnly},
        {.name = "Escape while a copy is awaited reaches the machine",
         .event = escape,
         .before = Before::awaitingCopy,
         .swallowed = false,
         .asked = gatheredFacts,
         .finderCalls = editingQuery},
        {.name = "held Command-X swallowed, nothing done",
         .event = repeated(commandX),
         .swallowed = true,
         .asked = gatheredFacts,
         .finderCalls = editingQuery},
        {.name = "held Command-L swallowed, nothing done",
         .event = repeated(commandL),
         .swallowed = true,
         .asked = gatheredFacts,
         .finderCalls = editingQuery},
        {.name = "held Command-X while editing a name goes on",
         .event = repeated(commandX),
         .editing = true,
         .asked = gatheredFacts,
         .finderCalls = editingQuery},
        {.name = "held Command-V passes, cut kept",
         .event = repeated(commandV),
         .before = Before::pendingCut,
         .asked = gatheredFacts,
         .finderCalls = editingQuery,
         .cutAfter = true},
        {.name = "Command-X while editing a name passes, cut kept",
         .event = commandX,
         .before = Before::pendingCut,
         .editing = true,
         .asked = gatheredFacts,
         .finderCalls = editingQuery,
         .cutAfter = true},
        {.name = "Command-C with a pending cut drops it and passes",
         .event = commandC,
         .before = Before::pendingCut,
         .asked = gatheredFacts,
         .finderCalls = editingQuery},
        {.name = "Escape with a pending cut drops it and passes",
         .event = escape,
         .before = Before::pendingCut,
         .asked = gatheredFacts,
         .finderCalls = editingQuery},
        {.name = "Command-V with a vanished item drops the cut and passes",
         .event = commandV,
         .before = Before::vanishedItemCut,
         .asked = gatheredFacts,
         .finderCalls = editingQuery},
        {.name = "Command-V with a vanished item while editing drops the cut too",
         .event = commandV,
         .before = Before::vanishedItemCut,
         .editing = true,
         .asked = gatheredFacts,
         .finderCalls = editingQuery},
        {.name = "Command-V with a valid cut posts Move Item Here",
         .event = commandV,
         .before = Before::pendingCut,
         .swallowed = true,
         .asked = gatheredFacts,
         .finderCalls = {"isFinderEditingText", "postKey"},
         .posted = {{9, 0x180000, finderPID}}},
        {.name = "Command-X posts Copy",
         .event = commandX,
         .swallowed = true,
         .asked = {"frontmost", "changeCount", "changeCount"},
         .finderCalls = {"isFinderEditingText", "postKey"},
         .posted = {{8, 0x100000, finderPID}}},
        {.name = "Command-L opens the panel",
         .event = commandL,
         .swallowed = true,
         .asked = gatheredFacts,
         .finderCalls = editingQuery},
    };
    return cases;
}

}  // namespace

// Each test builds its own Rig, so no fake state passes from one to the next. The two tests over
// SystemPasteboard do share the process's real clipboard.
class KeyTapTests : public QObject {
    Q_OBJECT

private slots:
    // The column carries an index, not the row itself, which spares HandleCase a registration with
    // Qt's meta-type system.
    void handleAnswersAndAsks_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < handleCases().size(); ++i) QTest::newRow(handleCases()[i].name) << int(i);
    }

    void handleAnswersAndAsks() {
        QFETCH(int, row);
        const HandleCase& c = handleCases()[static_cast<std::size_t>(row)];
        Rig rig;
        // Installs the tap, so that a disabled notice has something to re-enable. The "install"
        // entry this leaves is wiped by clearLogs() before the key under test.
        QVERIFY(rig.tap.start());
        // Set before the starting state is made, so that the settings already hold when the key
        // comes. The rows that turn a setting off start idle.
        rig.model.config.modify([&](auto& config) {
            config.cutPaste = c.cutPaste;
            config.goToShortcut = c.goToShortcut;
        });
        rig.fakes.finder.editingText = c.editing;
        // The cut is made after this, by the menu's way, which does not depend on the application
        // in front. A row can therefore have a pending cut while another program is frontmost.
        if (!c.finderFrontmost) rig.fakes.runningApps.front = RunningApp{77, "org.example.editor", "editor"};
        switch (c.before) {
        case Before::idle:
            break;
        case Before::pendingCut:
            rig.pendingCut();
            break;
        case Before::vanishedItemCut:
            rig.pendingCut();
            // Removed after the cut was recorded, so the cut still names the file and the paste
            // has to find out that it is gone.
            Platform::FileSystem::removeItem(rig.second);
            break;
        case Before::awaitingCopy:
            // The Command-X must be swallowed here, or no wait would have begun and the row would
            // test an idle tap.
            QVERIFY(rig.tap.handle(commandX));
            break;
        }
        // The setup has asked questions, posted keys and updated the display. Clearing last leaves
        // just what the key under test causes.
        rig.clearLogs();
        // A copy by value, to compare with the machine after the key.
        const auto machineBefore = rig.tap.machine;

        QCOMPARE(rig.tap.handle(c.event), c.swallowed);
        QCOMPARE(rig.log, c.asked);
        QCOMPARE(rig.fakes.finder.calls, c.finderCalls);
        QVERIFY(rig.fakes.finder.postedKeys == c.posted);
        // For Command-X this is false although the key was swallowed and Copy was posted: a cut
        // becomes pending when the copied items are on the pasteboard, not when the key is
        // pressed. The watch is idle for the same reason.
        QCOMPARE(rig.tap.machine.pending().has_value(), c.cutAfter);
        QCOMPARE(rig.model.cut.get().has_value(), c.cutAfter);
        QCOMPARE(rig.tap.isWatching(), c.cutAfter);
        // What passes before the machine leaves it exactly as it was.
        if (c.finderCalls.empty()) QVERIFY(rig.tap.machine == machineBefore);
        // The tap was only re-enabled by its disabled notice.
        const bool disabledNotice = c.event.type == KeyEventType::tapDisabledByTimeout;
        // Re-enabling belongs to the key source and not to the machine, which is why that row
        // expects a call here while its list of questions stays empty and its cut stays pending.
        QCOMPARE(rig.keys.calls, disabledNotice ? Log{"reenable"} : Log{});
    }

    // The tap is not started here: handle() works on its own, and installation matters just for
    // keys to be delivered to it.
    void validPasteMovesShowsTheNoticeAndEndsTheCut() {
        Rig rig;
        rig.pendingCut();
        QVERIFY(rig.tap.isWatching());
        // The user's Command-V is swallowed because the posted Move Item Here takes its place. If
        // both reached the file manager, it would get two paste commands for one key press.
        QVERIFY(rig.tap.handle(commandV));
        QVERIFY(rig.fakes.finder.postedKeys == (std::vector<FakeFinderBridge::PostedKey>{{9, 0x180000, finderPID}}));
        QCOMPARE(rig.model.lastNotice.get(),
                 std::optional<std::string>(
                     "Moved with the file manager's own Paste (Ctrl+Z in the file manager puts them back)."));
        QVERIFY(!rig.model.cut.get());
        // The second value is the display setting, on by default. An update without a cut still
        // carries it.
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{std::nullopt, true}));
        QVERIFY(!rig.tap.isWatching());

        // A second Command-V has nothing to move.
        rig.clearLogs();
        // Had the first paste left the cut pending, this would post a second move of files that
        // are already gone from their old place.
        QVERIFY(!rig.tap.handle(commandV));
        QCOMPARE(rig.log, frontmostOnly);
    }

    // The notice tells the user that files were moved, so it must depend on the keystroke having
    // gone out. The cut does not: it is used up as soon as the paste is tried, and the key stays
    // swallowed.
    void pasteWhoseKeystrokeWasNotPostedShowsNoNotice() {
        Rig rig;
        rig.pendingCut();
        rig.fakes.finder.postSucceeds = false;
        QVERIFY(rig.tap.handle(commandV));  // the cut is consumed either way
        QVERIFY(!rig.model.lastNotice.get());
        QVERIFY(!rig.tap.machine.pending());
        QVERIFY(!rig.model.cut.get());
    }

    // Runs the tap over the real bridge with fakes below it, to check what the fake bridge hides:
    // the marker, the pair of key-down and key-up, and the process they are sent to.
    void keystrokesGoOutMarkedThroughTheDesktopBridge() {
        FakeFocusInspector focus;
        FakeKeyPoster poster;
        // This fake is separate from the Rig's and is never given a file manager. The process id
        // 501 in the posted events must therefore have come from the tap's own question about the
        // frontmost application.
        FakeRunningApps apps;
        FakeFileManagerBus bus;
        // Declared after the fakes it refers to and before the Rig that refers to it, so each is
        // still alive when its user is destroyed.
        DesktopFinderBridge bridge(apps, bus, focus, poster, {});
        Rig rig(nullptr, &bridge);
        rig.pendingCut();
        QVERIFY(rig.tap.handle(commandV));
        using Phase = SyntheticKeyEvent::Phase;
        // Both halves carry the marker. The tap sees posted events again, and an unmarked one
        // would be taken for the user's own key.
        const std::vector<FakeKeyPoster::Posted> moveHere{
            {{9, Phase::down, 0x180000, syntheticEventMarker}, finderPID},
            {{9, Phase::up, 0x180000, syntheticEventMarker}, finderPID},
        };
        QVERIFY(poster.posted == moveHere);
        QCOMPARE(focus.asked, std::vector<pid_t>{finderPID});
        QVERIFY(rig.model.lastNotice.get());

        // A key-down that could not be made: no notice, the cut is gone anyway.
        rig.model.lastNotice.set(std::nullopt);
        rig.pendingCut();
        // The first paste's notice was cleared above, so a notice found below could come from this
        // attempt alone.
        poster.failing = {Phase::down};
        QVERIFY(rig.tap.handle(commandV));
        QVERIFY(!rig.model.lastNotice.get());
        QVERIFY(!rig.tap.machine.pending());

        // Command-X posts a marked Copy, which the tap itself lets through.
        poster.failing.clear();
        // The earlier keystrokes are dropped so that at(0) is the Copy and not the first paste's
        // key-down.
        poster.posted.clear();
        QVERIFY(rig.tap.handle(commandX));
        QCOMPARE(poster.posted.at(0),
                 (FakeKeyPoster::Posted{{8, Phase::down, 0x100000, syntheticEventMarker}, finderPID}));
        // Stands for the posted Copy coming back through the tap. Its user data is taken from what
        // was posted and not from the constant, so the check covers the whole round trip.
        KeyEvent echoed = key(KeyCode::c);
        echoed.sourceUserData = poster.posted.at(0).event.userData;
        // The inspector's list has grown over the earlier steps, so the check compares its length
        // before and after and not with a fixed number.
        const auto askedBefore = focus.asked.size();
        QVERIFY(!rig.tap.handle(echoed));
        QCOMPARE(focus.asked.size(), askedBefore);  // passed before any question
        // The echoed Command-C must not be taken for a copy by the user, which would end the very
        // wait that it serves.
        QVERIFY(rig.tap.machine.awaitingCopy());
    }

    void pasteAfterAnOutsideChangeIsAPlainPaste() {
        Rig rig;
        rig.pendingCut();
        // The change signal reaches the tap at once, so the cut has ended before the key arrives.
        // Moving the files now would act on items the user has since replaced on the pasteboard.
        rig.fakes.pasteboard.outsideChange("text");
        QVERIFY(!rig.tap.handle(commandV));
        QVERIFY(rig.fakes.finder.postedKeys.empty());
        QVERIFY(!rig.model.cut.get());
    }

    void goToPanelOpensFromAPostedTask() {
        Rig rig;
        QVERIFY(rig.tap.handle(commandL));
        QVERIFY(rig.panels.goTo.shown.empty());  // not from inside the tap
        // Delivers what was posted without running a full event loop, so the opening can be seen
        // as a step of its own.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(rig.panels.goTo.shown.size(), std::size_t(1));
        QVERIFY(!rig.panels.goTo.shown[0]);  // no base folder
        // Command-L is swallowed without touching the cut: the machine equals a fresh one.
        QVERIFY(rig.tap.machine == MarrowfenKit::CutPasteMachine());
    }

    // --- The wait for the file manager's Copy ---------------------------------

    void copyWaitRecordsTheItemsOnceTheCountMoves() {
        // The wait looks at the change count every 50 ms. Here the looks at 50 and 100 ms find
        // nothing, the Copy lands at 100 ms, and the look at 150 ms reads the items and records
        // the cut.
        Rig rig;
        QVERIFY(rig.tap.handle(commandX));
        QVERIFY(rig.tap.machine.awaitingCopy());
        rig.clearLogs();
        rig.fakes.scheduler.advance(Duration(100));  // two looks, nothing yet
        QCOMPARE(rig.count("changeCount"), 2);
        QVERIFY(!rig.tap.machine.pending());
        rig.finderCopied({rig.first, rig.second});
        // Read from the fake below the logging wrapper. Through the wrapper it would add an entry
        // and the count of four below would be off.
        const std::int64_t countAfterCopy = rig.fakes.pasteboard.changeCount();
        rig.fakes.scheduler.advance(Duration(50));  // the third look

        const PendingCut expected({rig.first, rig.second}, countAfterCopy);
        // Two looks, the one that saw the copy, and the look at the outside change itself.
        QCOMPARE(rig.count("changeCount"), 4);
        // The cut keeps the change count of the copy it came from. That number is what later tells
        // an untouched pasteboard from one that was written again.
        QVERIFY(rig.tap.machine.pending() == expected);
        QVERIFY(!rig.tap.machine.awaitingCopy());
        QVERIFY(rig.model.cut.get() == expected);
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{expected, true}));
        QVERIFY(rig.tap.isWatching());
        QVERIFY(!rig.tap.isWaitingForCopy());

        // The display follows the setting.
        rig.model.config.modify([](auto& config) { config.showCutHUD = false; });
        // Hands the machine's present state and the current setting to the model and the display.
        // The cut itself stays; just the second value of the update changes.
        rig.tap.sync();
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{expected, false}));

        // And the cut is moved by the next Command-V.
        QVERIFY(rig.tap.handle(commandV));
        QCOMPARE(rig.fakes.finder.postedKeys.back(), (FakeFinderBridge::PostedKey{9, 0x180000, finderPID}));
    }

    void copyThatNeverLandsLooksTwentyTimesAndLeavesNoCut() {
        Rig rig;
        QVERIFY(rig.tap.handle(commandX));
        rig.clearLogs();
        // With a look every 50 ms this is 19 looks, so the wait must still be on. The next 50 ms
        // bring the twentieth, at 1000 ms, which gives up.
        rig.fakes.scheduler.advance(Duration(950));
        QVERIFY(rig.tap.machine.awaitingCopy());
        rig.fakes.scheduler.advance(Duration(50));
        QCOMPARE(rig.count("changeCount"), 20);
        // The items are read after the count has moved. Reading them earlier would take the
        // pasteboard's old files for the cut.
        QCOMPARE(rig.count("fileURLs"), 0);
        QVERIFY(!rig.tap.machine.awaitingCopy());
        QVERIFY(!rig.tap.machine.pending());
        QVERIFY(!rig.displayShowedACut());
        QVERIFY(!rig.tap.isWaitingForCopy());
        // A further 5 seconds add no look, which shows that the repeating timer ended along with
        // the wait.
        rig.fakes.scheduler.advance(Duration(5000));
        QCOMPARE(rig.count("changeCount"), 20);
    }

    void copyOfNoFilesLeavesNoCut() {
        Rig rig;
        QVERIFY(rig.tap.handle(commandX));
        // The count moves, so the first look ends the wait, but there are no files to record. The
        // machine returns to its fresh state instead of holding an empty cut.
        rig.fakes.pasteboard.outsideChange("just text");
        rig.fakes.scheduler.advance(Duration(50));
        QVERIFY(rig.tap.machine == MarrowfenKit::CutPasteMachine());
        QVERIFY(!rig.model.cut.get());
    }

    // Four ways out of the wait. The last differs from the others in that it leaves a cut of its
    // own, which is why the test treats it apart.
    void cutCancelledDuringTheWaitStaysCancelled_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Cancel Cut") << "cancelCut";
        QTest::newRow("stop") << "stop";
        QTest::newRow("context-menu Cut") << "menuCut";
    }

    void cutCancelledDuringTheWaitStaysCancelled() {
        QFETCH(QString, how);
        Rig rig;
        // Keeps each value the model publishes, so a cut that appeared briefly and vanished again
        // is caught too. It is declared before the subscription that writes to it, and the
        // subscription object must be kept for the observing to go on.
        std::vector<std::optional<PendingCut>> mirrored;
        Subscription watch = rig.model.cut.observe([&](const auto& cut) { mirrored.push_back(cut); });
        // The "stop" row needs an installed tap to remove; the other rows run the same way for
        // comparison.
        QVERIFY(rig.tap.start());
        QVERIFY(rig.tap.handle(commandX));
        // One look has passed without result, so the cancelling falls in the middle of a wait that
        // would go on until 1000 ms.
        rig.fakes.scheduler.advance(Duration(50));
        if (how == "escape") {
            QVERIFY(!rig.tap.handle(escape));  // Escape still reaches the file manager
        } else if (how == "cancelCut") {
            // Replacing the machine does not by itself reach the timer, the model or the display.
            // sync() brings them into line with it, and that includes ending the wait.
            rig.tap.machine = MarrowfenKit::CutPasteMachine();
            rig.tap.sync();
        } else if (how == "stop") {
            rig.tap.stop();
        } else {
            rig.tap.cut({rig.first});
        }
        QVERIFY(!rig.tap.isWaitingForCopy());
        // The file manager cannot be told to drop a Copy already sent, so it may land after the
        // cancelling. It brings the second file, which no row cuts, so its items are easy to
        // recognise.
        rig.finderCopied({rig.second});
        // Twice the longest wait, so a look that was left running would have had time to record
        // the late Copy.
        rig.fakes.scheduler.advance(Duration(2000));
        // The late Copy recorded nothing: no cut of its items, ever.
        QVERIFY(!rig.tap.machine.awaitingCopy());
        // An empty value is allowed, since it marks the end of a cut. The first file alone is what
        // the menu row cuts; the other rows are held to no cut at all further down.
        for (const auto& cut : mirrored) QVERIFY(!cut || cut->items() == std::vector<FileURL>{rig.first});
        if (how == "menuCut") return;  // that cut was the menu's own

        QVERIFY(!rig.tap.machine.pending());
        QVERIFY(!rig.displayShowedACut());
        rig.clearLogs();
        QVERIFY(!rig.tap.handle(commandV));  // a later paste is a plain paste
        QVERIFY(rig.fakes.finder.postedKeys.empty());
    }

    // The first Copy lands at 20 ms, before the first look at 50 ms, and the second Command-X
    // comes at that same moment. Its Copy lands at 40 ms. The first Copy must not be taken for the
    // answer to the second key, or the cut would hold one file instead of two.
    void twoQuickCutKeysMakeOneCutOfTheSecondCopy() {
        Rig rig;
        std::vector<std::optional<PendingCut>> mirrored;
        Subscription watch = rig.model.cut.observe([&](const auto& cut) { mirrored.push_back(cut); });
        QVERIFY(rig.tap.handle(commandX));
        rig.fakes.scheduler.advance(Duration(20));
        rig.finderCopied({rig.first});  // the first Copy lands
        QVERIFY(rig.tap.handle(commandX));
        rig.fakes.scheduler.advance(Duration(20));
        rig.finderCopied({rig.first, rig.second});  // the second Copy lands
        const std::int64_t secondCount = rig.fakes.pasteboard.changeCount();
        rig.fakes.scheduler.advance(Duration(2000));

        const PendingCut expected({rig.first, rig.second}, secondCount);
        QVERIFY(rig.tap.machine.pending() == expected);
        // A single published value means that the first Copy was not recorded in between, not even
        // for a moment.
        QCOMPARE(mirrored.size(), std::size_t(1));
        QVERIFY(mirrored[0] == expected);
        QVERIFY(rig.tap.handle(commandV));
    }

    // --- The pasteboard watch ---------------------------------------------------

    void outsideChangeEndsTheCutAtOnce() {
        // No clock time passes between the outside change and the checks, so the change signal
        // ends the cut here and not a timed look.
        Rig rig;
        rig.pendingCut();
        rig.fakes.scheduler.advance(Duration(500));  // an unchanged pasteboard keeps it
        QVERIFY(rig.tap.machine.pending());
        rig.fakes.pasteboard.outsideChange("copied elsewhere");
        QVERIFY(!rig.tap.machine.pending());
        QVERIFY(!rig.model.cut.get());
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{std::nullopt, true}));
        QVERIFY(!rig.tap.isWatching());
        // The display was checked above, because this empties its list of updates.
        rig.clearLogs();
        rig.fakes.scheduler.advance(Duration(5000));
        QVERIFY(rig.log.empty());  // the watch stopped
    }

    // --- The file manager's own cut -------------------------------------------

    // Ctrl+X in the file manager marks the items on the clipboard: they
    // become the pending cut as the tap records one, without keys or trust,
    // and the file manager's paste (which empties the clipboard) or any other
    // copy ends it.
    void fileManagerCutIsThePendingCutUntilTheClipboardChanges_data() {
        QTest::addColumn<bool>("pastedInTheFileManager");
        QTest::newRow("pasted in the file manager") << true;
        QTest::newRow("text copied elsewhere") << false;
    }
    void fileManagerCutIsThePendingCutUntilTheClipboardChanges() {
        QFETCH(bool, pastedInTheFileManager);
        Rig rig;
        // The clipboard path needs no key tap, so it must work where the trust for one is missing
        // and the tap was not started.
        rig.fakes.accessibility.trusted = false;
        // Puts the items on the pasteboard with a cut mark. The change signal lets the tap read
        // the mark and record the cut inside this call.
        rig.fakes.pasteboard.outsideCut({rig.first, rig.second});
        const PendingCut expected({rig.first, rig.second}, rig.fakes.pasteboard.changeCount());
        QVERIFY(rig.tap.machine.pending() == expected);
        QVERIFY(rig.model.cut.get() == expected);
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{expected, true}));
        QVERIFY(rig.tap.isWatching());
        // Recording this cut must not install a tap or touch the key source in some other way.
        QVERIFY(rig.keys.calls.empty());

        if (pastedInTheFileManager) {
            // Called without text it leaves the clipboard empty, which is how the file manager's
            // own paste shows here. The tap cannot tell whether files were moved; that the
            // clipboard changed is enough to end the cut.
            rig.fakes.pasteboard.outsideChange();
        } else {
            rig.fakes.pasteboard.outsideChange("text");
        }
        QVERIFY(!rig.tap.machine.pending());
        QVERIFY(!rig.model.cut.get());
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{std::nullopt, true}));
        QVERIFY(!rig.tap.isWatching());
    }

    // A plain copy and a cut both put file URLs on the clipboard, and the mark alone tells them
    // apart. Without a cut pending, the copy does not even cause a display update.
    void fileManagerCopyIsNoCutAndEndsOne() {
        Rig rig;
        rig.fakes.pasteboard.outsideFileURLs({rig.first});  // a copy: no cut mark
        QVERIFY(!rig.tap.machine.pending());
        QVERIFY(rig.panels.cutHUD.updates.empty());
        rig.fakes.pasteboard.outsideCut({rig.first});
        rig.fakes.pasteboard.outsideFileURLs({rig.second});
        QVERIFY(!rig.tap.machine.pending());
    }

    void fileManagerCutFollowsTheDisplaySetting() {
        Rig rig;
        rig.model.config.modify([](auto& config) { config.showCutHUD = false; });
        rig.fakes.pasteboard.outsideCut({rig.first});
        QVERIFY(rig.tap.machine.pending());
        // The machine's cut serves as the expected value, since the line before has made sure that
        // there is one. The display still receives the cut, along with the word not to show it.
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{rig.tap.machine.pending(), false}));
    }

    // Where the clipboard cannot be watched from here (Wayland), our
    // extension inside GNOME Files reports its cut and the cut's end.
    void reportedFileManagerCutIsThePendingCutUntilItEnds() {
        Rig rig;
        rig.fakes.accessibility.trusted = false;
        // The report brings the items directly and leaves the pasteboard alone. The cut takes the
        // change count as it stands now, so that later changes can be told from it.
        rig.tap.fileManagerCut({rig.first, rig.second});
        const PendingCut expected({rig.first, rig.second}, rig.fakes.pasteboard.changeCount());
        QVERIFY(rig.tap.machine.pending() == expected);
        QVERIFY(rig.model.cut.get() == expected);
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{expected, true}));
        rig.tap.fileManagerCut({rig.second});  // a newer cut replaces it
        QCOMPARE(rig.tap.machine.pending()->items(), std::vector<FileURL>{rig.second});
        // An empty list is the report that the cut has ended, not a cut of nothing.
        rig.tap.fileManagerCut({});
        QVERIFY(!rig.tap.machine.pending());
        QVERIFY(!rig.model.cut.get());
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{std::nullopt, true}));
        // Counting the updates proves that nothing was sent at all. Comparing the last one would
        // not, as a repeated end would look the same.
        const std::size_t updates = rig.panels.cutHUD.updates.size();
        rig.tap.fileManagerCut({});  // nothing pending: nothing to end
        QCOMPARE(rig.panels.cutHUD.updates.size(), updates);
    }

    // Paste Here uses a file manager's cut up, and asks GNOME Files to empty
    // it. Shown again (the clipboard handed anew to a window of ours that
    // gets the focus) or reported again, it is no cut, until the clipboard
    // is seen holding something else or we write it. The report that GNOME
    // Files' cut ended leaves the clipboard's copy used up (a compositor may
    // keep one), but a report of the same items after it is a new cut.
    void usedUpCutIsNoCutUntilTheClipboardHoldsSomethingElse_data() {
        QTest::addColumn<bool>("reported");  // else seen on the clipboard
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("cutWhenShown");
        QTest::addColumn<bool>("cutWhenReported");
        // Gives eight rows: two origins by four events in between. The values follow the order in
        // which the columns were added.
        for (const bool reported : {false, true}) {
            const char* origin = reported ? "reported" : "seen";
            QTest::addRow("%s, then nothing", origin) << reported << "nothing" << false << false;
            QTest::addRow("%s, then text copied elsewhere", origin) << reported << "text" << true << true;
            QTest::addRow("%s, then our own copy", origin) << reported << "own copy" << true << true;
            QTest::addRow("%s, then its end reported", origin) << reported << "ended" << false << true;
        }
    }
    // Runs in four steps: record a file manager's cut, take it for a paste, let something happen
    // or not, then offer the same items twice, first on the clipboard and then as a report.
    void usedUpCutIsNoCutUntilTheClipboardHoldsSomethingElse() {
        QFETCH(bool, reported);
        QFETCH(QString, between);
        QFETCH(bool, cutWhenShown);
        QFETCH(bool, cutWhenReported);
        Rig rig;
        const std::vector<FileURL> items{rig.first, rig.second};
        if (reported) {
            rig.tap.fileManagerCut(items);
        } else {
            rig.fakes.pasteboard.outsideCut(items);
        }
        // Returns the cut and ends it in one step, so the model and the display are already
        // without it when the caller starts to move the files.
        const auto taken = rig.tap.takeForPaste();
        QVERIFY(taken && taken->items() == items);
        QVERIFY(!rig.model.cut.get());
        QVERIFY(!rig.lastHUD().cut);
        // The request names the items, so that the file manager can tell which cut is meant. It is
        // the same for a cut seen on the clipboard and for a reported one.
        QCOMPARE(rig.fakes.fileManagers.calls,
                 Log{"endCut org.gnome.Nautilus " + rig.first.urlString() + " " + rig.second.urlString()});

        // At most one of these three lines acts; the "nothing" row skips them all. Text and our
        // own copy change what the clipboard holds, while the report of the end leaves it
        // untouched.
        if (between == "text") rig.fakes.pasteboard.outsideChange("text");
        if (between == "own copy") rig.fakes.pasteboard.writeText(rig.first.path());
        if (between == "ended") rig.tap.fileManagerCut({});
        // The same items with the cut mark again. In the "ended" row this is still the used-up
        // copy and makes no cut, while after text or our own copy it counts as a new one.
        rig.fakes.pasteboard.outsideCut(items);
        QCOMPARE(rig.tap.machine.pending().has_value(), cutWhenShown);
        QCOMPARE(rig.lastHUD().cut.has_value(), cutWhenShown);
        rig.tap.fileManagerCut(items);
        // A cut recorded in the step before is still pending here, so either expectation being
        // true is enough. In the "ended" row the clipboard gave none and the report does: false,
        // then true.
        QCOMPARE(rig.tap.machine.pending().has_value(), cutWhenShown || cutWhenReported);
        QCOMPARE(rig.model.cut.get().has_value(), cutWhenShown || cutWhenReported);
    }

    // Our own Cut is ours: Paste Here asks no file manager, and a file
    // manager's later cut of the same items is a cut. Nothing to take asks
    // nothing either.
    void ownCutTakenIsNoFileManagersCut() {
        // The used-up rule is for cuts that a file manager made. Applying it to our own would make
        // the tap overlook a later real cut of the same two files.
        Rig rig;
        // With nothing pending there is nothing to return. The later check on the bus's calls
        // covers this attempt too, as that list is not cleared in between.
        QVERIFY(!rig.tap.takeForPaste());
        rig.pendingCut();
        QVERIFY(rig.tap.takeForPaste());
        QVERIFY(rig.fakes.fileManagers.calls.empty());
        rig.fakes.pasteboard.outsideCut({rig.first, rig.second});
        QVERIFY(rig.tap.machine.pending());
    }

    // Our copy is on the clipboard when GNOME Files cuts: the extension's
    // report of the cut may come before the news that our copy left the
    // clipboard (which cannot be read from here without the focus), and that
    // news must not end the newer cut. It ends only what it replaced.
    void reportedCutOutlivesTheNewsThatOurCopyLeft_data() {
        QTest::addColumn<bool>("ownCopy");
        QTest::addColumn<bool>("newsFirst");
        QTest::addColumn<bool>("kept");
        QTest::newRow("our copy, the report, then the news") << true << false << true;
        QTest::newRow("our copy, the news, then the report") << true << true << true;
        QTest::newRow("another program's copy: a later change ends the cut") << false << false << false;
    }
    void reportedCutOutlivesTheNewsThatOurCopyLeft() {
        QFETCH(bool, ownCopy);
        QFETCH(bool, newsFirst);
        QFETCH(bool, kept);
        Rig rig;
        const std::vector<FileURL> items{rig.first, rig.second};
        if (ownCopy) {
            // Decides who owned the clipboard when the report came. Just a change that removes our
            // own copy may be taken for late news; with another program's copy there, a later
            // change is a real one.
            rig.fakes.pasteboard.writeText(rig.first.path());
        } else {
            rig.fakes.pasteboard.outsideChange("copied elsewhere");
        }
        // The change without text is the news that the clipboard's former content is gone. It
        // comes once in each row, either before or after the report.
        if (newsFirst) rig.fakes.pasteboard.outsideChange();
        rig.tap.fileManagerCut(items);
        if (!newsFirst) rig.fakes.pasteboard.outsideChange();
        // Gives the timed watch several chances to compare change counts. A cut that survived the
        // signal but kept an old count would end here.
        rig.fakes.scheduler.advance(Duration(1000));  // the watch
        QCOMPARE(rig.tap.machine.pending().has_value(), kept);
        QCOMPARE(rig.lastHUD().cut.has_value(), kept);
        if (!kept) return;
        // The kept cut must carry the count as it stands after the news, also when the news came
        // second. With the count from the time of the report, the watch would see a difference and
        // end it.
        QCOMPARE(rig.tap.machine.pending()->changeCount(), rig.fakes.pasteboard.changeCount());
        // One piece of late news is excused, not all later changes: the next copy by another
        // program ends the cut as usual.
        rig.fakes.pasteboard.outsideChange("copied later");
        QVERIFY(!rig.tap.machine.pending());
    }

    // The mirror: our Cut replaced a reported cut on the clipboard, and the
    // report of that cut's end comes after; our cut stays.
    void endOfAnOlderReportedCutLeavesOurCut() {
        Rig rig;
        rig.tap.fileManagerCut({rig.first});
        // The pending cut is now ours. The empty report that follows speaks of the file manager's
        // older cut, so it must look at whose cut is pending before it ends one.
        rig.tap.cut({rig.second});
        rig.tap.fileManagerCut({});
        QVERIFY(rig.tap.machine.pending());
        QCOMPARE(rig.tap.machine.pending()->items(), std::vector<FileURL>{rig.second});
    }

    // On the real clipboard: the tap's own Cut is recorded once (its write is
    // not another program's), another program's marked cut is recorded.
    void realClipboardRecordsOwnCutOnceAndAnotherProgramsCut() {
        // Declared before the Rig, which keeps a reference to it.
        SystemPasteboard system;
        Rig rig(&system);
        rig.tap.cut({rig.first, rig.second});
        // Change signals of the real clipboard may wait in the event queue. Handling them now
        // makes the zero below meaningful, as a write of our own that was mistaken for an outside
        // one would have been counted by then.
        QCoreApplication::processEvents();
        QCOMPARE(system.outsideChanges.get(), std::uint64_t(0));
        // The cut is made through the tap directly and not through the Rig's pendingCut(), which
        // would have cleared the list being counted.
        QCOMPARE(rig.panels.cutHUD.updates.size(), std::size_t(1));
        QVERIFY(rig.tap.machine.pending() == PendingCut({rig.first, rig.second}, system.changeCount()));

        // Not deleted here: QClipboard::setMimeData() takes ownership of the object.
        auto* data = new QMimeData;
        // The format GNOME Files uses: the first line says "cut" or "copy", and the file URLs
        // follow on lines of their own.
        data->setData("x-special/gnome-copied-files", QByteArray::fromStdString("cut\n" + rig.second.urlString()));
        QGuiApplication::clipboard()->setMimeData(data);
        // The news arrives through the event loop, so the check is retried while events run.
        // Testing pending() first keeps the access to its items from touching an empty optional.
        QTRY_VERIFY(rig.tap.machine.pending() &&
                    rig.tap.machine.pending()->items() == std::vector<FileURL>{rig.second});
        QVERIFY(rig.model.cut.get() == rig.tap.machine.pending());
        QGuiApplication::clipboard()->clear();
        QTRY_VERIFY(!rig.tap.machine.pending());
    }

    void menuCutOnTheRealPasteboardIsMovedWithCuttingOff() {
        SystemPasteboard system;
        Rig rig(&system);
        // The setting governs the Command-X key. A cut from the context menu was asked for by
        // name, so it is recorded and Command-V moves it with the setting off.
        rig.model.config.modify([](auto& config) { config.cutPaste = false; });
        rig.tap.cut({rig.first, rig.second});
        QCOMPARE(system.fileURLs(), (std::vector<FileURL>{rig.first, rig.second}));
        QVERIFY(rig.tap.machine.pending() == PendingCut({rig.first, rig.second}, system.changeCount()));
        QVERIFY(rig.model.cut.get() == rig.tap.machine.pending());
        // The change count read from the real clipboard must stay equal to the one stored with the
        // cut, or the watch would end a cut that no one has touched.
        rig.fakes.scheduler.advance(Duration(1000));  // the watch sees no change
        QVERIFY(rig.tap.machine.pending());

        QVERIFY(rig.tap.handle(commandV));
        QCOMPARE(rig.fakes.finder.postedKeys.back(), (FakeFinderBridge::PostedKey{9, 0x180000, finderPID}));
        QVERIFY(!rig.tap.machine.pending());
    }

    // --- Installing and removing the tap ----------------------------------------

    void startInstallsOnceAndFeedsTheHandler() {
        Rig rig;
        QVERIFY(rig.tap.start());
        // A second start() succeeds without installing again; two taps would answer each key
        // twice.
        QVERIFY(rig.tap.start());
        QCOMPARE(rig.keys.calls, Log{"install"});
        QVERIFY(rig.tap.isInstalled());
        QVERIFY(rig.keys.deliver(commandX));  // keys reach handle()
        // A disabled notice arrives by the same path as the keys. It is passed on, and the source
        // is asked to re-enable the tap, which otherwise would stay without keys.
        QVERIFY(!rig.keys.deliver(ofType(KeyEventType::tapDisabledByUserInput)));
        QCOMPARE(rig.keys.calls, (Log{"install", "reenable"}));
    }

    void startWithoutTrustOrTapInstallsNothing() {
        Rig rig;
        rig.fakes.accessibility.trusted = false;
        QVERIFY(!rig.tap.start());
        QVERIFY(rig.keys.calls.empty());  // the key source is not asked
        rig.fakes.accessibility.trusted = true;
        // Now the trust is there, but the source cannot give a tap. This attempt does reach the
        // source and leaves the first "install" in its log.
        rig.keys.tapAvailable = false;
        QVERIFY(!rig.tap.start());
        QVERIFY(!rig.tap.isInstalled());
        // Nothing is left behind: a disabled notice re-enables nothing.
        QVERIFY(!rig.tap.handle(ofType(KeyEventType::tapDisabledByTimeout)));
        rig.keys.tapAvailable = true;
        QVERIFY(rig.tap.start());
        // Two entries: the failed attempt and the one that worked. A "reenable" between them would
        // mean that the failed start had left the tap believing it was installed.
        QCOMPARE(rig.keys.calls, (Log{"install", "install"}));
    }

    void systemKeySourceGivesNoTap() {
        Rig rig;
        // Without a fourth argument the tap uses its default key source in place of the fake one.
        // Trust is granted in the Rig, so the refusal comes from that source.
        KeyTap onThisSystem(rig.layers, rig.model, rig.panels.services());
        QVERIFY(!onThisSystem.start());
        QVERIFY(!onThisSystem.isInstalled());
    }

    // stop() has to undo more than the installation: a cut left behind would keep the display and
    // the watch going with no key to finish it.
    void stopClearsCutDisplayAndWatch() {
        Rig rig;
        QVERIFY(rig.tap.start());
        rig.pendingCut();
        rig.tap.stop();
        // Making the cut cleared the earlier "install" entry, so "remove" stands alone.
        QCOMPARE(rig.keys.calls, Log{"remove"});
        QVERIFY(!rig.tap.isInstalled());
        QVERIFY(rig.tap.machine == MarrowfenKit::CutPasteMachine());
        QVERIFY(!rig.model.cut.get());
        QVERIFY(rig.lastHUD() == (FakeCutHUD::Update{std::nullopt, true}));
        QVERIFY(!rig.tap.isWatching());
        QVERIFY(!rig.keys.isInstalled());
        QVERIFY(rig.tap.start());  // may be started again
    }
};

HALVANE_TEST_CLASS(KeyTapTests)
#include "KeyTapTests.moc"
