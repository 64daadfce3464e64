// Unblock on files that real download tools marked: curl and wget fetch
// from a loopback HTTP server with --xattr, getfattr reads the attributes
// before and after, and the application's unblock action and undo work on
// them.
#include "TestRegistry.h"

#include "ActionsFixture.h"
#include "LoopbackHTTPServer.h"
#include "UnderCI.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <filesystem>

using namespace Marrowfen;
using MarrowfenKit::FinderAction;
using Platform::FileURL;
using TestSupport::ActionsFixture;

namespace {

// Runs a program with its arguments (no shell) and gives what it wrote to
// its standard output; exit code and error output come back for checking.
struct Run {
    int exitCode = -1;
    QByteArray out, err;
};

Run run(const QString& program, const QStringList& arguments) {
    QProcess child;
    child.start(program, arguments);
    Run result;
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        result.err = "did not finish";
        return result;
    }
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    result.out = child.readAllStandardOutput();
    result.err = child.readAllStandardError();
    return result;
}

QString qpath(const FileURL& url) {
    return QString::fromStdString(url.path());
}

// What `getfattr -d -e hex` shows of an item's user attributes, one
// "name=0x<bytes>" line each, sorted (the file system lists them in any
// order). `-h` looks at a symbolic link itself.
QStringList dump(const FileURL& url, bool link = false) {
    QStringList arguments{"--absolute-names", "-d", "-e", "hex"};
    if (link) arguments << "-h";
    const Run r = run("getfattr", arguments << qpath(url));
    if (r.exitCode != 0) return {"getfattr failed: " + QString::fromLocal8Bit(r.err)};
    QStringList lines;
    for (const QString& line : QString::fromLatin1(r.out).split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#')) lines << line;
    }
    lines.sort();
    return lines;
}

QString hexLine(const char* name, const std::string& value) {
    return QString(name) + "=0x" + QString::fromLatin1(QByteArray::fromStdString(value).toHex());
}

QStringList withoutMarks(QStringList lines) {
    lines.removeIf([](const QString& line) { return line.startsWith("user.xdg."); });
    return lines;
}

}  // namespace

class UnblockRealDownloadTests : public QObject {
    Q_OBJECT

    // Serves /files/setup.iso, and /download/setup.iso as a redirect to it
    // (wget then records the redirecting site as the referrer).
    std::unique_ptr<TestSupport::LoopbackHTTPServer> server_;
    std::string base_;

    bool lacks(const QString& what) {
        if (TestSupport::underCI()) {
            QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        } else {
            QTest::qSkip(qPrintable(what), __FILE__, __LINE__);
        }
        return true;
    }

    // curl fetches the file itself, wget through the redirect; each saves it
    // into `to`, marked.
    void download(const QString& tool, const FileURL& to) {
        const std::string path = tool == "curl" ? "/files/setup.iso" : "/download/setup.iso";
        const QString url = QString::fromStdString(base_ + path);
        const Run r = tool == "curl" ? run("curl", {"-q", "--silent", "--show-error", "--fail", "--noproxy", "*",
                                                    "--max-time", "20", "--xattr", "-o", qpath(to), url})
                                     : run("wget", {"--no-config", "--quiet", "--no-proxy", "--tries=1", "--timeout=20",
                                                    "--xattr", "-O", qpath(to), url});
        QVERIFY2(r.exitCode == 0, qPrintable(tool + ": " + QString::fromLocal8Bit(r.err)));
    }

private slots:
    void init() {
        for (const char* tool : {"curl", "wget", "getfattr", "setfattr"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty() && lacks(QString(tool) + " is not installed")) return;
        }
        TestSupport::TempDir probe;
        if (Platform::ExtendedAttributes::system().set(probe.file("probe").path(), "probe", "x") != 0 &&
            lacks("no user extended attributes in the temporary folder")) {
            return;
        }
        server_ = std::make_unique<TestSupport::LoopbackHTTPServer>(
            nullptr, [](const httplib::Request& request, httplib::Response& response) {
                if (request.path == "/download/setup.iso") {
                    response.set_redirect("/files/setup.iso");
                } else if (request.path == "/files/setup.iso") {
                    response.set_content(std::string("ISO\0image", 9), "application/x-iso9660-image");
                } else {
                    response.status = 404;
                }
            });
        base_ = "http://127.0.0.1:" + std::to_string(server_->port());
    }

    void cleanup() { server_.reset(); }

    void curlAndWgetDownloadsAreUnblockedAndUndoneByteForByte() {
        ActionsFixture f;
        auto folder = f.dir.folder("Downloads");
        auto fromCurl = folder.appending("curl.iso"), fromWget = folder.appending("wget.iso");
        download("curl", fromCurl);
        download("wget", fromWget);
        if (QTest::currentTestFailed()) return;

        const std::string origin = base_ + "/files/setup.iso";
        const QStringList curlBefore = dump(fromCurl), wgetBefore = dump(fromWget);
        QVERIFY2(curlBefore.contains(hexLine("user.xdg.origin.url", origin)), qPrintable(curlBefore.join('\n')));
        QVERIFY2(wgetBefore.contains(hexLine("user.xdg.origin.url", origin)), qPrintable(wgetBefore.join('\n')));
        // wget names the site it was sent from (the redirect's) as the referrer.
        QVERIFY2(wgetBefore.contains(hexLine("user.xdg.referrer.url", base_)), qPrintable(wgetBefore.join('\n')));

        f.fakes.alerts.answers = {1};
        f.perform(FinderAction::unblock, std::nullopt, folder, {fromCurl, fromWget});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(1));
        QCOMPARE(f.fakes.alerts.shown[0].message, std::string("Unblock 2 items?"));
        const std::string& informative = f.fakes.alerts.shown[0].informativeText;
        QVERIFY2(informative.starts_with("From " + origin +
                                         ".\n\nUnblocking removes the “downloaded from the "
                                         "internet” mark from 2 files."),
                 informative.c_str());
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Unblock 2 Files"});
        QCOMPARE(f.notice(), std::string("Unblocked 2 files."));

        // What getfattr showed, for the log.
        qInfo().noquote() << "curl before:" << curlBefore.join(' ') << "\n  after:" << dump(fromCurl).join(' ');
        qInfo().noquote() << "wget before:" << wgetBefore.join(' ') << "\n  after:" << dump(fromWget).join(' ');

        // No mark is left; what is not a mark (curl's user.mime_type) stays.
        QCOMPARE(dump(fromCurl), withoutMarks(curlBefore));
        QCOMPARE(dump(fromWget), withoutMarks(wgetBefore));
        QVERIFY(withoutMarks(wgetBefore) != wgetBefore);

        f.model.undoLast();
        f.drain();
        QCOMPARE(f.notice(), std::string("Undid Unblock 2 Files."));
        QCOMPARE(dump(fromCurl), curlBefore);
        QCOMPARE(dump(fromWget), wgetBefore);
    }

    void aReferrerAloneAndALinkAreLeftAlone() {
        ActionsFixture f;
        auto folder = f.dir.folder("Downloads");
        auto target = f.dir.folder("elsewhere").appending("setup.iso");
        download("curl", target);
        if (QTest::currentTestFailed()) return;
        auto page = f.dir.file("Downloads/page.html", "<p>");
        QCOMPARE(run("setfattr", {"-n", "user.xdg.referrer.url", "-v", "https://example.com/", qpath(page)}).exitCode,
                 0);
        auto link = folder.appending("setup.iso");
        std::filesystem::create_symlink("../elsewhere/setup.iso", link.path());

        // Linux refuses user attributes on a link: no tool can mark one.
        const Run onLink = run("setfattr", {"-h", "-n", "user.xdg.origin.url", "-v", "x", qpath(link)});
        QVERIFY(onLink.exitCode != 0);
        QVERIFY2(onLink.err.contains("Operation not permitted"), onLink.err.constData());

        const QStringList targetBefore = dump(target), pageBefore = dump(page);
        f.perform(FinderAction::unblock, std::nullopt, folder, {folder});
        f.perform(FinderAction::unblock, std::nullopt, folder, {link});
        f.perform(FinderAction::unblock, std::nullopt, folder, {page});
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(3));
        for (const Alert& alert : f.fakes.alerts.shown) QCOMPARE(alert.message, std::string("Nothing to unblock"));
        QVERIFY(f.undoTitles().empty());
        QCOMPARE(dump(target), targetBefore);
        QCOMPARE(dump(page), pageBefore);
        QCOMPARE(dump(link, true), QStringList());
    }
};

HALVANE_TEST_CLASS(UnblockRealDownloadTests)
#include "UnblockRealDownloadTests.moc"
