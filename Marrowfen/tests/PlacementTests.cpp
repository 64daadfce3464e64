/*
 * Checks where panels and windows are put, first with plain numbers and then with real widgets.
 * ScreenRect and ScreenPoint have y growing upwards from the bottom of the primary screen, while
 * Qt's y grows downwards from its top; DesktopFrame converts between the two, so expected values
 * differ by which side they are on. The last test needs two screens and starts this program again
 * to get them.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/doubles/FakeScreens.h"
#include "Marrowfen/panels/FloatingPanel.h"
#include "Marrowfen/panels/Placement.h"
#include "Marrowfen/windows/WindowPlacement.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace Marrowfen;

// The rows below carry these types through QVariant. The optional one is needed because "no
// window" is a case of its own.
Q_DECLARE_METATYPE(Marrowfen::ScreenRect)
Q_DECLARE_METATYPE(std::optional<Marrowfen::ScreenRect>)

namespace {

// The origin is at the bottom left, so a bar at the top takes from the height (900 - 25 = 875) and
// leaves y at 0.
const ScreenRect laptop{0, 0, 1440, 875};  // a 1440 × 900 screen without its 25-pixel top bar

}  // namespace

class PlacementTests : public QObject {
    Q_OBJECT

private slots:
    void goToCorner_data() {
        QTest::addColumn<ScreenRect>("screen");
        QTest::addColumn<std::optional<ScreenRect>>("window");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");

        // The window spans 100 to 1000, centre 550; less half the panel width of 310 that is 240.
        // The top lies 70 below the window's top: 200 + 500 - 70 = 630.
        QTest::newRow("centred on the window")
            << laptop << std::optional(ScreenRect{100, 200, 900, 500}) << 240.0 << 630.0;
        // Centring would give 1400 - 310 = 1090. The bound of 628 from the right edge, which is
        // the panel's 620 and a gap of 8, brings it to 812.
        QTest::newRow("right bound") << laptop << std::optional(ScreenRect{1000, 200, 800, 500}) << 1440.0 - 628
                                     << 630.0;
        // Centring would give -300 - 310 = -610; the left edge is held 8 inside the screen.
        QTest::newRow("left bound") << laptop << std::optional(ScreenRect{-500, 200, 400, 500}) << 8.0 << 630.0;
        // The window's top is at 1100, so 70 below it would be 1030, above the screen. The corner
        // is held 20 below the screen's top, at 855.
        QTest::newRow("window above the screen")
            << laptop << std::optional(ScreenRect{100, 700, 900, 400}) << 240.0 << 875.0 - 20;
        // Centred on the screen instead, with the top 230 above the middle: 437.5 + 230 = 667.5.
        QTest::newRow("no window") << laptop << std::optional<ScreenRect>() << 720.0 - 310 << 437.5 + 230;
        // Narrower than 636: the right-hand bound is applied last and wins.
        QTest::newRow("narrow screen") << ScreenRect{0, 0, 600, 800} << std::optional<ScreenRect>() << 600.0 - 628
                                       << 400.0 + 230;
        // An empty rectangle runs through the same sums: the right bound gives 0 - 628, and the
        // top of 230 is cut to 0 - 20.
        QTest::newRow("no screen") << ScreenRect{} << std::optional<ScreenRect>() << -628.0 << -20.0;
    }

    void goToCorner() {
        QFETCH(ScreenRect, screen);
        QFETCH(std::optional<ScreenRect>, window);
        QFETCH(double, left);
        QFETCH(double, top);
        const ScreenPoint corner = Placement::goToPanelTopLeft(screen, window);
        QCOMPARE(corner.x, left);
        QCOMPARE(corner.y, top);
    }

    void floatingPanelFollowsThePointer() {
        // Each entry is the full frame, then the visible part. The left screen loses 70 at the
        // bottom to a dock and 25 at the top: 900 - 70 - 25 = 805.
        const std::vector<Screen> screens = {
            {{0, 0, 1440, 900}, {0, 70, 1440, 805}},
            {{1440, 0, 1440, 900}, {1440, 0, 1440, 875}},
        };
        // A point on the shared edge belongs to the screen on the right.
        QCOMPARE(Placement::floatingPanelArea(screens, ScreenPoint{1440, 100}), screens[1].visibleFrame);
        // Half a point left of the shared edge is still on the left screen: a frame includes its
        // left edge but not its right one.
        QCOMPARE(Placement::floatingPanelArea(screens, ScreenPoint{1439.5, 100}), screens[0].visibleFrame);
        // The top edge is outside too.
        QCOMPARE(Placement::floatingPanelArea(screens, ScreenPoint{2000, 900}), screens[0].visibleFrame);
        // A pointer on no screen and a missing pointer both fall back to the first screen; with no
        // screens at all the area is empty.
        QCOMPARE(Placement::floatingPanelArea(screens, ScreenPoint{5000, -40}), screens[0].visibleFrame);
        QCOMPARE(Placement::floatingPanelArea(screens, std::nullopt), screens[0].visibleFrame);
        QCOMPARE(Placement::floatingPanelArea({}, ScreenPoint{10, 10}), ScreenRect{});

        // Centred, the bottom 36 above the visible bottom (above a dock of 70).
        QCOMPARE(Placement::floatingPanelFrame(screens[0].visibleFrame, 300, 60), (ScreenRect{570, 106, 300, 60}));
    }

    void mainScreenIsUnderThePointerElseThePrimary() {
        FakeScreens screens;
        // With no screens there is no main one to fall back to, so callers have to handle an empty
        // result.
        QCOMPARE(screens.main(), std::nullopt);
        screens.list = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}, {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}};
        screens.pointerAt = ScreenPoint{1500, 10};
        QCOMPARE(screens.main()->frame, screens.list[1].frame);
        // Left of both screens, so the first in the list, the primary, is taken.
        screens.pointerAt = ScreenPoint{-10, 10};
        QCOMPARE(screens.main()->frame, screens.list[0].frame);
        screens.pointerAt.reset();
        QCOMPARE(screens.main()->frame, screens.list[0].frame);
    }

    // A regular window with its frame is centred on the visible area and
    // shrinks to it where it is larger: all of it, title bar included, is on
    // the screen.
    void windowContentFrame_data() {
        QTest::addColumn<ScreenRect>("area");
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<ScreenRect>("expected");
        // With margins of 4 at the sides and bottom and 30 on top, the framed window is 988 × 693.
        // Centred, its corner is at (306, 153.5), and the content starts 4 further in each way.
        QTest::newRow("fits") << ScreenRect{0, 0, 1600, 1000} << QSizeF(980, 659) << ScreenRect{310, 157.5, 980, 659};
        // Only the height gives way: 600 - 30 - 4 = 566. The width still fits and stays centred at
        // (1024 - 988) / 2 + 4 = 22.
        QTest::newRow("too tall") << ScreenRect{0, 0, 1024, 600} << QSizeF(980, 659) << ScreenRect{22, 4, 980, 566};
        QTest::newRow("too wide and tall")
            << ScreenRect{0, 40, 800, 560} << QSizeF(980, 659) << ScreenRect{4, 44, 792, 526};
        // Centring starts from the area's own origin, which may be negative: -300 + (1160 - 718) /
        // 2 + 4 = -75.
        QTest::newRow("second screen") << ScreenRect{1440, -300, 1920, 1160} << QSizeF(920, 684)
                                       << ScreenRect{1940, -75, 920, 684};
    }
    void windowContentFrame() {
        QFETCH(ScreenRect, area);
        QFETCH(QSizeF, content);
        QFETCH(ScreenRect, expected);
        const Placement::FrameMargins margins{4, 30, 4, 4};
        const ScreenRect placed = Placement::windowContentFrame(area, content.width(), content.height(), margins);
        QCOMPARE(placed, expected);
        // The frame lies inside the area.
        QVERIFY(placed.minX() - margins.left >= area.minX() && placed.maxX() + margins.right <= area.maxX());
        // As y grows upwards, the bottom margin goes with minY and the title bar with maxY.
        QVERIFY(placed.minY() - margins.bottom >= area.minY() && placed.maxY() + margins.top <= area.maxY());
    }

    // The rename window's size on a small screen: inside it, under the
    // pointer's screen, with room for a title bar.
    void regularWindowOpensInsideItsScreen() {
        FakeScreens screens;
        screens.list = {{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}}, {{1600, 200, 1024, 600}, {1600, 200, 1024, 576}}};
        // Inside the second screen, which spans 1600 to 2624 across and 200 to 800 up; the window
        // has to open there and not on the primary.
        screens.pointerAt = ScreenPoint{2000, 500};
        QWidget window;
        window.setMinimumSize(400, 300);
        placeInsideScreen(window, QSize(980, 659), screens);
        const QRect onScreen = screens.frame().toQt(screens.list[1].visibleFrame);
        // geometry() leaves the window frame out, so the assumed borders and title bar are added
        // back before the check. In Qt's coordinates the title bar is on the side of the smaller
        // y.
        const QRect withFrame = window.geometry().adjusted(-assumedBorderWidth, -assumedTitleBarHeight,
                                                           assumedBorderWidth, assumedBorderWidth);
        QVERIFY2(onScreen.contains(withFrame), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                              .arg(withFrame.x())
                                                              .arg(withFrame.y())
                                                              .arg(withFrame.width())
                                                              .arg(withFrame.height())));
        // 980 fits into the width of 1024 and must be kept; just the height of 659 has to shrink
        // to get into 576.
        QCOMPARE(window.width(), 980);
        // Without a screen nothing moves.
        FakeScreens none;
        const QRect before = window.geometry();
        placeInsideScreen(window, QSize(200, 100), none);
        QCOMPARE(window.geometry(), before);
    }

    void desktopFrameFlipsAtThePrimaryScreen() {
        const DesktopFrame frame(QRect(0, 0, 1440, 900));
        // The flip uses the primary's height and the rectangle's bottom edge: 900 - (0 + 1200) =
        // -300. A taller screen level with the primary's top therefore reaches below zero.
        QCOMPARE(frame.fromQt(QRect(1440, 0, 1920, 1200)), (ScreenRect{1440, -300, 1920, 1200}));
        QCOMPARE(frame.toQt(ScreenRect{1440, -300, 1920, 1200}), QRect(1440, 0, 1920, 1200));
        // Points flip without a height: 900 - 630 = 270.
        QCOMPARE(frame.topLeftToQt({240, 630}), QPoint(240, 270));
        QCOMPARE(frame.fromQt(QPoint(10, 0)), (ScreenPoint{10, 900}));
    }

    // Runs itself again on a desktop of two offscreen screens of different
    // heights: the primary 1440 × 900 and, to its right, 1920 × 1200.
    void floatingPanelLandsOnTheSecondOffscreenScreen() {
        // The variable marks the child process. Without it the child would start a child of its
        // own, and so on.
        if (!qEnvironmentVariableIsSet("HALVANE_TWO_SCREENS")) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            const QString config = dir.filePath(QStringLiteral("screens.json"));
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"screens": [
                {"name": "left", "x": 0, "y": 0, "width": 1440, "height": 900, "logicalDpi": 96, "dpr": 1},
                {"name": "right", "x": 1440, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96, "dpr": 1}]})");
            file.close();
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Qt picks its platform plugin when the application object is created, so the screens
            // of this process can no longer be changed; a new process is needed.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
            env.insert(QStringLiteral("HALVANE_TWO_SCREENS"), QStringLiteral("1"));
            child.setProcessEnvironment(env);
            // Puts both output streams into one, so that readAll below shows the child's failed
            // checks as the message of this test.
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("PlacementTests"), QStringLiteral("floatingPanelLandsOnTheSecondOffscreenScreen")});
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
            // The parent is done once the child has passed; the checks below run in the child
            // alone.
            return;
        }
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QtScreens screens;
        const auto list = screens.screens();
        QCOMPARE(list.size(), size_t(2));
        QCOMPARE(list[0].frame, (ScreenRect{0, 0, 1440, 900}));
        QCOMPARE(list[1].frame, (ScreenRect{1440, -300, 1920, 1200}));

        QCursor::setPos(2000, 1100);
        // Set in Qt's coordinates, read back in ours: 900 - 1100 = -200, below the primary's
        // bottom but still on the right screen.
        QCOMPARE(screens.pointer(), (ScreenPoint{2000, -200}));
        auto* content = new QLabel(QStringLiteral("floating"));
        content->setFixedSize(300, 60);
        FloatingPanel panel(content, screens);
        panel.present();
        // Centred on the right screen, its bottom 36 above that screen's bottom.
        QCOMPARE(panel.geometry(), QRect(1440 + 960 - 150, 1200 - 36 - 60, 300, 60));

        QCursor::setPos(100, 100);
        panel.present();
        // The same panel shown a second time looks at the pointer anew and moves to the left
        // screen: x is 720 - 150 = 570, y is 900 - 36 - 60 = 804.
        QCOMPARE(panel.geometry(), QRect(720 - 150, 900 - 36 - 60, 300, 60));
    }
};

HALVANE_TEST_CLASS(PlacementTests)
#include "PlacementTests.moc"
