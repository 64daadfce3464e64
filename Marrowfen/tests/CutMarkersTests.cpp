/*
 * Checks a file cut on its way over the clipboard in both directions: what SystemPasteboard writes
 * so that file managers see a cut, and what it recognises when they mark one. The parsing is
 * tested apart from the clipboard, by a table of rows for fileManagerCut. The other tests use the
 * application's one clipboard, so each puts its own content there before it reads.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

using namespace Marrowfen;

class CutMarkersTests : public QObject {
    Q_OBJECT

private slots:
    void fileURLsGoOnTheClipboardMarkedAsACut() {
        SystemPasteboard pasteboard;
        // The space in the first name shows the encoding: it is written as %20 and comes back as a
        // space from fileURLs().
        const std::vector<Platform::FileURL> urls{Platform::FileURL("/tmp/a b.txt"), Platform::FileURL("/tmp/c")};
        pasteboard.writeFileURLs(urls);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data != nullptr);
        // The first line says what is done, then follows one URL a line, with no line feed after
        // the last.
        QCOMPARE(data->data("x-special/gnome-copied-files"), QByteArray("cut\nfile:///tmp/a%20b.txt\nfile:///tmp/c"));
        QCOMPARE(data->data("application/x-kde-cutselection"), QByteArray("1"));
        QCOMPARE(pasteboard.fileURLs(), urls);

        pasteboard.writeText("plain");
        // Writing text replaces the whole content, marks included. A mark left behind would let a
        // later paste still move the files.
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat("x-special/gnome-copied-files"));
    }

    // The file managers' marks of a cut, read back.
    void cutsTheFileManagersMark_data() {
        QTest::addColumn<QByteArray>("gnome");  // "-": not on the clipboard
        QTest::addColumn<QByteArray>("kde");
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<QStringList>("items");  // empty: no cut
        const QByteArray none("-");
        // %E9 is a single byte that is not UTF-8. QString decodes it the same way in the expected
        // path and in the result, so the two compare equal.
        QTest::newRow("GNOME Files' cut") << QByteArray("cut\nfile:///w/a%20b\nfile:///w/caf%E9") << none << none
                                          << QStringList{"/w/a b", "/w/caf\xE9"};
        // Neither the carriage returns nor the empty piece after the last line feed may end up in
        // a path.
        QTest::newRow("CRLF and a last line feed")
            << QByteArray("cut\r\nfile:///w/a\r\n") << none << none << QStringList{"/w/a"};
        QTest::newRow("GNOME Files' copy") << QByteArray("copy\nfile:///w/a") << none << none << QStringList{};
        // With both marks there, the GNOME one wins: "copy" means no cut although the KDE flag
        // says 1.
        QTest::newRow("the copy line decides")
            << QByteArray("copy\nfile:///w/a") << QByteArray("1") << QByteArray("file:///w/a\r\n") << QStringList{};
        QTest::newRow("a cut of no file") << QByteArray("cut\n") << none << none << QStringList{};
        // Locations that are not files are left out, and with none remaining there is no cut at
        // all.
        QTest::newRow("a cut of other locations") << QByteArray("cut\nsmb://host/x") << none << none << QStringList{};
        // The KDE mark is a flag without names, so the files come from the URI list.
        QTest::newRow("Dolphin's cut") << none << QByteArray("1") << QByteArray("file:///w/a\r\nfile:///w/b\r\n")
                                       << QStringList{"/w/a", "/w/b"};
        QTest::newRow("Dolphin's copy") << none << QByteArray("0") << QByteArray("file:///w/a\r\n") << QStringList{};
        // A list of files without a mark is what a plain copy leaves, so it must not count as a
        // cut.
        QTest::newRow("a list of files alone") << none << none << QByteArray("file:///w/a\r\n") << QStringList{};
    }
    void cutsTheFileManagersMark() {
        QFETCH(QByteArray, gnome);
        QFETCH(QByteArray, kde);
        QFETCH(QByteArray, uriList);
        QFETCH(QStringList, items);
        // "-" becomes a missing format, so a row can tell one that is absent from one that is
        // there but empty.
        auto given = [](const QByteArray& bytes) {
            return bytes == "-" ? std::nullopt : std::optional<std::string>(bytes.toStdString());
        };
        const auto cut = fileManagerCut(given(gnome), given(kde), given(uriList));
        QStringList paths;
        if (cut) {
            for (const auto& url : *cut) paths << QString::fromStdString(url.path());
        }
        // No cut has to be nullopt: an empty list in its place would have a value and fail here.
        QCOMPARE(cut.has_value(), !items.isEmpty());
        QCOMPARE(paths, items);
    }

    // On the real clipboard: what another program marks is read, what the
    // pasteboard writes itself is no outside change.
    void theClipboardsMarkedCut() {
        SystemPasteboard pasteboard;
        auto* data = new QMimeData;
        data->setData("x-special/gnome-copied-files", "cut\nfile:///tmp/x");
        data->setData("text/uri-list", "file:///tmp/x\r\n");
        // The clipboard takes ownership of `data`, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        // The clipboard's change signal may come only with the event loop, so the count is waited
        // for.
        QTRY_COMPARE(pasteboard.outsideChanges.get(), std::uint64_t(1));
        QCOMPARE(pasteboard.markedCut(), std::vector<Platform::FileURL>{Platform::FileURL("/tmp/x")});
        pasteboard.writeText("text");
        QVERIFY(pasteboard.markedCut().empty());
        pasteboard.writeFileURLs({Platform::FileURL("/tmp/y")});
        QCOMPARE(pasteboard.markedCut(), std::vector<Platform::FileURL>{Platform::FileURL("/tmp/y")});
        // Lets late signals of the two writes above arrive first; otherwise the count could still
        // be 1 merely because they had not been handled.
        QCoreApplication::processEvents();
        QCOMPARE(pasteboard.outsideChanges.get(), std::uint64_t(1));
    }
};

HALVANE_TEST_CLASS(CutMarkersTests)
#include "CutMarkersTests.moc"
