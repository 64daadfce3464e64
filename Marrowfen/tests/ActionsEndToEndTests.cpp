#include "TestRegistry.h"

#include "ActionsFixture.h"
#include "Marrowfen/application/AppDelegate.h"
#include "Marrowfen/application/Application.h"
#include "MarrowfenKit/FileManagerCut.h"
#include "MarrowfenKit/FinderCommand.h"
#include "MarrowfenKit/Quarantine.h"
#include "Platform/CommandChannel.h"
#include "Platform/ExtendedAttributes.h"
#include "Platform/FileSystem.h"
#include "Platform/Json.h"

#include <QProcess>
#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::FileChange;
using MarrowfenKit::Move;
using Platform::FileURL;
using TestSupport::ActionsFixture;
using Json = Platform::Json::Value;
namespace fs = Platform::FileSystem;

namespace {

// Tags of the file manager's menu items (see MarrowfenSync/README.md).
constexpr int newTextFileTag = 101;
constexpr int cutTag = 200;
constexpr int pasteHereTag = 201;
constexpr int copyPathTildeTag = 301;
constexpr int unblockTag = 401;
constexpr int sendToZipTag = 500;
constexpr int sendToDesktopTag = 502;

// The application's side as the application object wires it: a listener on
// a private socket, its receiver handed to the delegate when launching has
// finished, the delegate's hooks bound to the model, the key tap and the
// actions; and the real host, playing the file manager, sending to it.
class Session {
public:
    explicit Session(ActionsFixture& f) : f_(f), delegate_(f.model, f.layers, receiver_, countedHooks(f)) {
        socket_ = f.dir.folder("run").appending("command.sock");
        receiver_.attach(Platform::CommandChannel::Listener::open(socket_));
        delegate_.applicationDidFinishLaunching();
        // The application is listening, so the host never starts one; the
        // program it would start is an empty file.
        const FileURL application = f.dir.file("run/application");
        host_.start(QStringLiteral(HALVANE_BINARY_DIR "/bin/marrowfen-sync-host"),
                    {"--socket", QString::fromStdString(socket_.path()), "--application",
                     QString::fromStdString(application.path())});
        if (!host_.waitForStarted()) qFatal("no host");
    }
    ~Session() {
        host_.closeWriteChannel();
        if (!host_.waitForFinished(10000)) host_.kill();
    }

    // One request, its one answer.
    Json ask(const Json& request) {
        host_.write(QByteArray::fromStdString(request.dump() + "\n"));
        while (!host_.canReadLine()) {
            if (!host_.waitForReadyRead(30000)) return nullptr;
        }
        return Platform::Json::parse(host_.readLine().trimmed().toStdString()).value_or(nullptr);
    }

    // The file manager opens a context menu on the items; its Send To rows
    // are kept for the runs that follow.
    Json menu(const std::vector<FileURL>& selection, const FileURL& target) {
        return ask({{"request", "menu"},
                    {"kind", "contextualMenuForItems"},
                    {"target", target.path()},
                    {"selection", paths(selection)}});
    }

    // The user chooses an item; returns once the application has performed it
    // and its file work is done.
    void run(int tag, const std::vector<FileURL>& selection, const std::optional<FileURL>& target,
             bool optionKey = false) {
        Json request{{"request", "run"}, {"tag", tag}, {"selection", paths(selection)}, {"optionKey", optionKey}};
        if (target) request["target"] = target->path();
        const int before = received;
        const Json answer = ask(request);
        QVERIFY2(answer.is_object() && answer.value("delivery", "") == "delivered", answer.dump().c_str());
        QTRY_COMPARE(received, before + 1);
        f_.drain();
    }

    // A menu item chosen in Dolphin: its service menu runs the host's
    // one-shot form with these arguments; returns once the application has
    // performed the command and its file work is done.
    void runOneShot(const QStringList& arguments) {
        const int before = received;
        const int status =
            QProcess::execute(QStringLiteral(HALVANE_BINARY_DIR "/bin/marrowfen-sync-host"),
                              QStringList{"--socket", QString::fromStdString(socket_.path())} + arguments);
        QCOMPARE(status, 0);
        QTRY_COMPARE(received, before + 1);
        f_.drain();
    }

    // A message written to the application's socket as our extension inside
    // GNOME Files writes it; returns once the delegate handed it on.
    void report(const std::string& url) {
        const int before = reports;
        Platform::CommandChannel::SendOptions options;
        options.socketPath = socket_;
        QCOMPARE(Platform::CommandChannel::send({url, true}, options), Platform::CommandChannel::SendResult::delivered);
        QTRY_COMPARE(reports, before + 1);
    }

    // Commands the delegate decoded and handed to the actions, and reports
    // of the file manager's cut it handed to the key tap.
    int received = 0;
    int reports = 0;

private:
    // The application's hooks, counting each command on its way to the
    // actions.
    AppHooks countedHooks(ActionsFixture& f) {
        AppHooks hooks = applicationHooks(f.model, f.keyTap, f.actions, {});
        hooks.perform = [this, perform = hooks.perform](const MarrowfenKit::FinderCommand& command,
                                                        MarrowfenKit::CommandOrigin origin) {
            ++received;
            perform(command, origin);
        };
        hooks.fileManagerCut = [this, apply = hooks.fileManagerCut](const MarrowfenKit::FileManagerCut::Report& r) {
            ++reports;
            apply(r);
        };
        return hooks;
    }

    static Json paths(const std::vector<FileURL>& urls) {
        Json list = Json::array();
        for (const auto& url : urls) list.push_back(url.path());
        return list;
    }

    ActionsFixture& f_;
    FileURL socket_;
    ChannelCommandReceiver receiver_;
    AppDelegate delegate_;
    QProcess host_;
};

}  // namespace

class ActionsEndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void fileManagerCommandsArriveAndArePerformed() {
        ActionsFixture f;
        Session session(f);
        auto src = f.dir.folder("src");
        auto a = f.dir.file("src/a.txt", "a");
        auto b = f.dir.file("src/b.txt", "b");
        auto desktop = f.dir.folder("home/Desktop");

        const Json menu = session.menu({a, b}, src);
        QVERIFY2(menu.contains("menu"), menu.dump().c_str());

        session.run(sendToZipTag, {a, b}, src);
        QVERIFY(fs::exists(src.appending("Archive.zip")));
        QCOMPARE(f.undoTitles().back(), std::string("Compress 2 Items"));

        session.run(sendToDesktopTag, {a}, src);
        QCOMPARE(fs::readFile(desktop.appending("a.txt")), std::string("a"));
        QCOMPARE(f.undoTitles().back(), std::string("Copy 1 Item to Desktop"));

        session.run(sendToDesktopTag, {b}, src, true);
        QVERIFY(!fs::exists(b));
        QVERIFY(f.lastChange() == FileChange::moved({Move(b, desktop.appending("b.txt"))}));
        QCOMPARE(f.notice(), std::string("Moved 1 item to Desktop."));

        session.run(newTextFileTag, {}, src);
        QVERIFY(fs::exists(src.appending("Untitled.txt")));
        QCOMPARE(f.undoTitles().back(), std::string("New Text Document"));

        session.run(copyPathTildeTag, {desktop.appending("a.txt")}, desktop);
        QCOMPARE(f.fakes.pasteboard.text(), std::optional<std::string>("~/Desktop/a.txt"));

        auto download = f.dir.file("src/setup.pkg");
        MarrowfenKit::Quarantine::set("0083;65e7271e;Firefox;", download);
        f.fakes.alerts.answers = {1};
        session.run(unblockTag, {download}, src);
        QCOMPARE(f.fakes.alerts.shown.back().message, std::string("Unblock “setup.pkg”?"));
        QCOMPARE(
            Platform::ExtendedAttributes::system().get(download.path(), MarrowfenKit::Quarantine::quarantineAttribute),
            std::nullopt);
        QCOMPARE(f.undoTitles().back(), std::string("Unblock 1 File"));

        QCOMPARE(f.undoTitles().size(), std::size_t(5));

        // Cut, then Paste Cut Items Here in another folder.
        auto moved = f.dir.file("src/moved.txt", "m");
        auto there = f.dir.folder("there");
        session.run(cutTag, {moved}, src);
        QCOMPARE(f.notice(), std::string("Cut “moved.txt”."));
        QVERIFY(f.keyTap.machine.pending());
        QCOMPARE(f.fakes.pasteboard.fileURLs(), std::vector<FileURL>{moved});
        session.run(pasteHereTag, {there}, std::nullopt);
        QCOMPARE(fs::readFile(there.appending("moved.txt")), std::string("m"));
        QCOMPARE(f.undoTitles().back(), std::string("Move 1 Item"));

        // Dolphin's New File on a folder's background gives the folder alone:
        // the file is made inside it and shown in Dolphin.
        auto inner = f.dir.folder("src/inner");
        session.runOneShot({"--run", "contextualMenuForItems", QString::number(newTextFileTag), "--from", "dolphin",
                            "--option", "txt", "--", QString::fromStdString(inner.path())});
        QVERIFY(fs::exists(inner.appending("Untitled.txt")));
        QVERIFY(!fs::exists(src.appending("Untitled 2.txt")));
        f.fakes.scheduler.advance(std::chrono::seconds(3));  // the reveals gathered meanwhile go out
        QCOMPARE(f.fakes.workspace.revealed.back(), std::vector<FileURL>{inner.appending("Untitled.txt")});
        QCOMPARE(f.fakes.workspace.revealedFrom.back(), MarrowfenKit::CommandOrigin::dolphin);
        QCOMPARE(f.fakes.workspace.revealedFrom.front(), MarrowfenKit::CommandOrigin::unknown);
    }

    // GNOME Files' own cut, reported by our extension inside it where the
    // application cannot see the clipboard, is the pending cut (shown in the
    // cut display, never bringing the application forward) until its end is
    // reported; Paste Cut Items Here then moves it.
    void reportedFileManagerCutIsMovedByPasteHere() {
        ActionsFixture f;
        Session session(f);
        auto src = f.dir.folder("src");
        auto a = f.dir.file("src/a.txt", "a");
        auto there = f.dir.folder("there");
        using MarrowfenKit::FileManagerCut::Report;

        const std::size_t activations = f.fakes.activation.calls.size();
        session.report(Report::cut({a}).url());  // sent asking to activate: a report never does
        QCOMPARE(f.keyTap.machine.pending()->items(), std::vector<FileURL>{a});
        QCOMPARE(f.panels.cutHUD.updates.back().cut->items(), std::vector<FileURL>{a});
        QCOMPARE(f.fakes.activation.calls.size(), activations);
        session.report(Report::ended().url());
        QVERIFY(!f.keyTap.machine.pending());
        // A malformed report is dropped like a malformed command.
        session.report(Report::cut({a}).url());
        Platform::CommandChannel::SendOptions options;
        options.socketPath = f.dir / "run/command.sock";
        Platform::CommandChannel::send({"marrowfen://fileManagerCut?state=cut&item=relative", false}, options);
        session.run(pasteHereTag, {there}, std::nullopt);
        QCOMPARE(fs::readFile(there.appending("a.txt")), std::string("a"));
        QVERIFY(!fs::exists(a));
        QCOMPARE(f.undoTitles().back(), std::string("Move 1 Item"));
    }

    void sendToWithTwoThousandItemsCopiesAll() {
        ActionsFixture f;
        Session session(f);
        auto src = f.dir.folder("many");
        auto desktop = f.dir.folder("home/Desktop");
        std::vector<FileURL> items;
        for (int i = 0; i < 2000; ++i) items.push_back(f.dir.file("many/item " + std::to_string(i) + ".txt", "x"));

        session.menu(items, src);
        session.run(sendToDesktopTag, items, src);
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Copy 2000 Items to Desktop"});
        QCOMPARE(f.lastChange().urls().size(), std::size_t(2000));
        QCOMPARE(f.notice(), std::string("Copied 2000 items to Desktop."));
        for (int i = 0; i < 2000; ++i) QVERIFY(fs::exists(desktop.appending("item " + std::to_string(i) + ".txt")));
    }
};

HALVANE_TEST_CLASS(ActionsEndToEndTests)
#include "ActionsEndToEndTests.moc"
