// TestRegistry.h (Qt) first: moc stumbles on <concepts> reached before any Qt header.
#include "TestRegistry.h"
#include "AppTestSupport.h"
#include "TempDir.h"

#include "Marrowfen/Desktop/LoginItems.h"
#include "Platform/FileSystem.h"

#include <QtTest>

using namespace Marrowfen;
namespace FS = Platform::FileSystem;

// Checks how XdgLoginItems turns a program path into a desktop autostart entry and takes it away
// again. The tests that register point XDG_CONFIG_HOME at a temporary place first, so
// registerItem(), status() and entryURL() work there and the user's own autostart folder stays
// untouched. The static helpers execValue() and entryText() are also tested on their own for
// escaping, and two tests make registerItem() fail and expect a LoginItemError.
class LoginItemsTests : public QObject {
    Q_OBJECT

private slots:
    void registerWritesTheAutostartEntryAndUnregisterRemovesIt() {
        TestSupport::TempDir dir;
        TestSupport::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").path());
        XdgLoginItems items("/opt/My Apps/marrowfen");
        QCOMPARE(items.status(), LoginItems::Status::notRegistered);
        items.unregisterItem();  // nothing to remove: fine
        items.registerItem();
        QCOMPARE(items.status(), LoginItems::Status::enabled);
        const auto entry = dir / "config/autostart/marrowfen.desktop";
        QCOMPARE(XdgLoginItems::entryURL(), entry);
        const std::string text = FS::readFile(entry);
        // The line feeds on both sides tie the match to a complete line, so extra text before or
        // after the value would fail.
        QVERIFY2(text.find("\nExec=\"/opt/My Apps/marrowfen\"\n") != std::string::npos, text.c_str());
        // The session skips the entry once the program is gone.
        QVERIFY2(text.find("\nTryExec=/opt/My Apps/marrowfen\n") != std::string::npos, text.c_str());
        QVERIFY(text.starts_with("[Desktop Entry]\nType=Application\n"));
        // TryExec is a plain string value: its backslash is doubled and its line feed written as
        // \n, but it gets no quotes and its percent sign stays single, unlike in Exec.
        QVERIFY(XdgLoginItems::entryText("/a\\100%\nb").find("\nTryExec=/a\\\\100%\\nb\n") != std::string::npos);
        items.unregisterItem();
        QCOMPARE(items.status(), LoginItems::Status::notRegistered);
        QVERIFY(!FS::exists(entry));
    }

    void relativeConfigHomeFallsBackToTheHomeFolder() {
        TestSupport::ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
        QVERIFY(XdgLoginItems::entryURL().path().ends_with("/.config/autostart/marrowfen.desktop"));
        QVERIFY(XdgLoginItems::entryURL().path().starts_with("/"));
    }

    void execValueQuotesAndEscapes_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("plain") << QByteArray("/usr/bin/marrowfen") << QByteArray("\"/usr/bin/marrowfen\"");
        QTest::newRow("space") << QByteArray("/a b/m") << QByteArray("\"/a b/m\"");
        // Two escapes add up: quoting puts a backslash before the character, then the string value
        // doubles that backslash, so $ becomes \\$. In the next row one backslash becomes two and
        // then four.
        QTest::newRow("quote, backtick, dollar") << QByteArray("/a\"`$/m") << QByteArray("\"/a\\\\\"\\\\`\\\\$/m\"");
        QTest::newRow("backslash") << QByteArray("/a\\b") << QByteArray("\"/a\\\\\\\\b\"");
        QTest::newRow("percent") << QByteArray("/100%/m") << QByteArray("\"/100%%/m\"");
        QTest::newRow("line feed") << QByteArray("/a\nb") << QByteArray("\"/a\\nb\"");
    }
    void execValueQuotesAndEscapes() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, value);
        QCOMPARE(QByteArray::fromStdString(XdgLoginItems::execValue(path.toStdString())), value);
    }

    void aPathThatIsNotUTF8IsAnError() {
        TestSupport::TempDir dir;
        TestSupport::ScopedEnv config("XDG_CONFIG_HOME", dir.path());
        // The byte E9 opens a three-byte UTF-8 sequence, but a slash follows instead of a
        // continuation byte, so the path is invalid and no entry may be left behind.
        XdgLoginItems items("/opt/caf\xE9/marrowfen");
        QVERIFY_THROWS_EXCEPTION(LoginItemError, items.registerItem());
        QVERIFY(!FS::exists(dir / "autostart/marrowfen.desktop"));
    }

    void aFolderThatCannotBeMadeIsAnError() {
        TestSupport::TempDir dir;
        const auto blocker = dir.file("blocker");
        TestSupport::ScopedEnv config("XDG_CONFIG_HOME", blocker.path());
        XdgLoginItems items("/usr/bin/marrowfen");
        QVERIFY_THROWS_EXCEPTION(LoginItemError, items.registerItem());
    }

    void defaultsToThisProgram() {
        TestSupport::TempDir dir;
        TestSupport::ScopedEnv config("XDG_CONFIG_HOME", dir.path());
        XdgLoginItems items;
        items.registerItem();
        const std::string text = FS::readFile(dir / "autostart/marrowfen.desktop");
        // The quote before the line feed ends the Exec value, so this looks for the running test
        // program's own path there.
        QVERIFY2(text.find("MarrowfenTests\"\n") != std::string::npos, text.c_str());
    }
};

HALVANE_TEST_CLASS(LoginItemsTests)
#include "LoginItemsTests.moc"
