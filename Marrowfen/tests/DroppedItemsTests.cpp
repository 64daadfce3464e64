/*
 * Feeds one URI list to fileURLsFromURIList and checks which entries survive, in order, with
 * percent escapes decoded to raw bytes.
 */
#include "TestRegistry.h"

#include "Marrowfen/actions/DroppedItems.h"

#include <QtTest>

using namespace Marrowfen;

class DroppedItemsTests : public QObject {
    Q_OBJECT

private slots:
    void readsLocalFileURLsWithTheirExactBytes() {
        const std::string list =
            "# a comment\r\n"
            "file:///home/me/a%20b.txt\r\n"
            "https://example.com/file.txt\r\n"
            "file://localhost/home/me/Photos\n"
            "\r\n"
            "file:///home/me/caf%C3%A9%FF.txt";  // not UTF-8 at the end, no final line break
        const auto urls = fileURLsFromURIList(list);
        // Six lines go in; the comment, the https URL and the blank line yield nothing.
        QCOMPARE(urls.size(), size_t(3));
        QCOMPARE(urls[0].path(), std::string("/home/me/a b.txt"));
        QCOMPARE(urls[1].path(), std::string("/home/me/Photos"));
        QCOMPARE(urls[2].path(), std::string("/home/me/caf\xC3\xA9\xFF.txt"));
        QVERIFY(fileURLsFromURIList("").empty());
        // A host other than localhost or a relative path drops the entry, not just its host part.
        QVERIFY(fileURLsFromURIList("file://otherhost/x\r\nfile:relative\r\n").empty());
    }
};

HALVANE_TEST_CLASS(DroppedItemsTests)
#include "DroppedItemsTests.moc"
