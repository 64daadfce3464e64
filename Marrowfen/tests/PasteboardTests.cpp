/*
 * Checks SystemPasteboard against the real QClipboard, then the uri-list parser and the fake
 * pasteboard. Another program's copy is imitated by setting text on the clipboard directly, past
 * the pasteboard under test. The clipboard is shared by the whole process, so the counting tests
 * on it compare with a count read beforehand and not with fixed numbers.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/Pasteboard.h"
#include "Marrowfen/doubles/FakePasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

using namespace Marrowfen;
using Platform::FileURL;

class PasteboardTests : public QObject {
    Q_OBJECT

private slots:
    // Our writes count exactly one each, also once the event loop has run
    // and delivered whatever the clipboard reports afterwards.
    void eachWriteOfOursCountsOne() {
        SystemPasteboard pasteboard;
        const auto before = pasteboard.changeCount();
        pasteboard.writeText("one");
        QCOMPARE(pasteboard.changeCount(), before + 1);
        QCoreApplication::processEvents();  // the clipboard's reports, delivered
        // The same count a second time: the clipboard also reports changes we made ourselves, and
        // that report must not be added to the count.
        QCOMPARE(pasteboard.changeCount(), before + 1);
        pasteboard.writeFileURLs({FileURL("/tmp/a")});
        QCoreApplication::processEvents();
        QCOMPARE(pasteboard.changeCount(), before + 2);
        // After a write of files the text is absent, which is not the same as an empty string.
        QCOMPARE(pasteboard.text(), std::optional<std::string>());
    }

    void anOutsideChangeCountsAtLeastOne() {
        SystemPasteboard pasteboard;
        pasteboard.writeText("ours");
        const auto before = pasteboard.changeCount();
        QGuiApplication::clipboard()->setText(QStringLiteral("someone else's"));
        // Tests for "greater", not "one more", as a single outside change may be reported more
        // than once. The macro keeps running events until the report is in.
        QTRY_VERIFY(pasteboard.changeCount() > before);
        QCOMPARE(pasteboard.text(), std::optional<std::string>("someone else's"));
        QVERIFY(pasteboard.fileURLs().empty());
    }

    // Names are bytes: a name that is not UTF-8 comes back unchanged.
    void fileURLsKeepTheirBytes() {
        SystemPasteboard pasteboard;
        // The byte E9 followed by a space is not valid UTF-8, so a detour through QString would
        // lose it. The name "%41" has to stay three characters and not come back as "A".
        const std::vector<FileURL> urls{FileURL("/tmp/caf\xE9 \"x\"\n"), FileURL("/tmp/plain"), FileURL("/tmp/%41")};
        pasteboard.writeFileURLs(urls);
        QCOMPARE(pasteboard.fileURLs(), urls);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Bytes outside the plain set are percent-encoded, and so is the percent sign itself:
        // "/tmp/%41" leaves as "/tmp/%2541", which decodes to the name we started with. CRLF ends
        // every line, the last one too.
        QCOMPARE(data->data("text/uri-list"),
                 QByteArray("file:///tmp/caf%E9%20%22x%22%0A\r\nfile:///tmp/plain\r\nfile:///tmp/%2541\r\n"));
    }

    void textKeepsItsBytes() {
        SystemPasteboard pasteboard;
        pasteboard.writeText("/tmp/caf\xE9");
        QCOMPARE(pasteboard.text(), std::optional<std::string>("/tmp/caf\xE9"));
        pasteboard.writeText("/tmp/café");
        // Text that is valid UTF-8 must also be readable as ordinary clipboard text, not just
        // through our own text().
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/tmp/café"));
    }

    // A write is taken while the clipboard gives it back: not before one,
    // and not once another program has replaced it.
    void aWriteIsTakenWhileTheClipboardGivesItBack() {
        SystemPasteboard pasteboard;
        QVERIFY(pasteboard.mayWrite());  // only Wayland asks for the focus
        QObject context;
        std::vector<bool> answers;
        // Appends one answer per call. The test runs no events of its own before it compares, so
        // each answer has to be there without its help.
        auto confirm = [&] { pasteboard.confirmWrite(&context, [&](bool taken) { answers.push_back(taken); }); };
        confirm();
        pasteboard.writeText("ours");
        confirm();
        QGuiApplication::clipboard()->setText(QStringLiteral("someone else's"));
        confirm();
        QCOMPARE(answers, (std::vector<bool>{false, true, false}));
    }

    void uriListsFromOtherProgramsAreRead() {
        // Lines may end in CRLF or a bare LF. The comment, the https address, the empty line and
        // the last line are passed over, and "%20" is decoded, which leaves "/a b" and "/c".
        const std::string list = "# a comment\r\nfile:///a%20b\r\nhttps://example.org/x\nfile:///c\n\nnot a url";
        QCOMPARE(fileURLsFromUriList(list), (std::vector<FileURL>{FileURL("/a b"), FileURL("/c")}));
    }

    void fakeCountsWritesAndOutsideChanges() {
        FakePasteboard fake;
        fake.writeFileURLs({FileURL("/x")});
        fake.outsideChange(std::string("t"));
        fake.writeText("u");
        // Two writes and one outside change make 3, while writeCount leaves the outside change out
        // and stays at 2.
        QCOMPARE(fake.changeCount(), 3);
        QCOMPARE(fake.writeCount, 2);
        QVERIFY(fake.fileURLs().empty());
    }
};

HALVANE_TEST_CLASS(PasteboardTests)
#include "PasteboardTests.moc"
