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
        const std::vector<Platform::FileURL> urls{Platform::FileURL("/tmp/a b.txt"), Platform::FileURL("/tmp/c")};
        pasteboard.writeFileURLs(urls);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data != nullptr);
        QCOMPARE(data->data("x-special/gnome-copied-files"), QByteArray("cut\nfile:///tmp/a%20b.txt\nfile:///tmp/c"));
        QCOMPARE(data->data("application/x-kde-cutselection"), QByteArray("1"));
        QCOMPARE(pasteboard.fileURLs(), urls);

        pasteboard.writeText("plain");
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat("x-special/gnome-copied-files"));
    }
};

HALVANE_TEST_CLASS(CutMarkersTests)
#include "CutMarkersTests.moc"
