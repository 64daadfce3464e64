/*
 * Drives CutHUD through update(), which takes a cut or none and a flag that turns the display on,
 * and then reads back what came of it: the stored state, the label, the window flags, the painted
 * pixels and the position. Each test makes its own Fixture, whose fake screens and pointer decide
 * where the panel goes and whether windows are blended. The panel does not exist until an update
 * shows it, so a test that looks into it has to make such an update first.
 */
#include "TestRegistry.h"

#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakeScreens.h"
#include "Marrowfen/panels/CutHUD.h"
#include "Marrowfen/panels/CutHUDView.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/panels/FloatingPanel.h"

#include "Screenshot.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::PendingCut;
using Platform::FileURL;

namespace {

// Names count from 1: cutOf(2) holds "Report 1.pdf" and "Report 2.pdf". The second argument of
// PendingCut is the same on each call, so two cuts of the same count are equal, which the
// comparison of the stored cut relies on.
PendingCut cutOf(int count) {
    std::vector<FileURL> items;
    for (int i = 0; i < count; ++i) items.emplace_back("/home/me/Report " + std::to_string(i + 1) + ".pdf");
    return PendingCut(std::move(items), 7);
}

// `screens` stands before `hud` because members are built in order and destroyed in reverse: the
// display reads the screens at each update and must not outlive them.
struct Fixture {
    FakeLayers fakes;
    FakeScreens screens;
    CutHUD hud{screens};

    Fixture() {
        // Each screen is its whole area, then the part left free. Heights count upwards from the
        // bottom: the first screen's free part starts at 70 and ends at 70 + 805 = 875, which
        // leaves 25 at the top. The second screen lies to the right, from 1440 to 3360, with
        // nothing taken away.
        screens.list = {{{0, 0, 1440, 900}, {0, 70, 1440, 805}}, {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}};
        screens.pointerAt = ScreenPoint{300, 300};
    }
    // Needs a panel: before the first update that shows it, panel() is null and this would
    // dereference it.
    QLabel* summary() { return hud.panel()->findChild<QLabel*>(QStringLiteral("cutSummary")); }
};

}  // namespace

class CutHUDTests : public QObject {
    Q_OBJECT

private slots:
    void showOffStoresTheCutAndShowsNothing() {
        Fixture f;
        f.hud.update(cutOf(1), false);
        // The cut is kept in the state even with the display off; only the panel is left out.
        QCOMPARE(f.hud.state().cut.get(), std::optional(cutOf(1)));
        QVERIFY(f.hud.panel() == nullptr);
        // Turned on, the next update shows it.
        f.hud.update(cutOf(1), true);
        QVERIFY(f.hud.panel()->isVisible());
        f.hud.update(cutOf(1), false);
        // Turning the display off hides the panel but keeps the object, so panel() can still be
        // asked here.
        QVERIFY(!f.hud.panel()->isVisible());
    }

    void summaryOfOneAndOfMany() {
        Fixture f;
        f.hud.update(cutOf(1), true);
        // One item is named by its file name alone, without the folder.
        QCOMPARE(f.summary()->text(), QStringLiteral("Cut: \u201CReport 1.pdf\u201D"));
        // Plain text, because QLabel's automatic format would take a file name with tags in it for
        // markup.
        QCOMPARE(f.summary()->textFormat(), Qt::PlainText);
        QVERIFY(!TestSupport::saveScreenshot(*f.hud.panel(), QStringLiteral("cut-one-item")).isEmpty());
        f.hud.update(cutOf(1500), true);
        // From several items only the number is shown, with no thousands separator.
        QCOMPARE(f.summary()->text(), QStringLiteral("Cut: 1500 items"));
        QVERIFY(!TestSupport::saveScreenshot(*f.hud.panel(), QStringLiteral("cut-several-items")).isEmpty());
        // The text is never cut off: the panel takes the view's whole size.
        QVERIFY(f.hud.panel()->width() >= f.hud.panel()->content()->sizeHint().width());
    }

    void neverTakesTheKeyboardOrActivates() {
        Fixture f;
        f.hud.update(cutOf(2), true);
        FloatingPanel* panel = f.hud.panel();
        const Qt::WindowFlags flags = panel->windowFlags();
        QVERIFY(flags.testFlag(Qt::Tool));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        // The two focus rules work together: this flag refuses the focus for as long as the panel
        // is up, the attribute below keeps the act of showing it from activating the window.
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
        auto* cancel = panel->findChild<QToolButton*>(QStringLiteral("cancelCut"));
        // A click on the button must not move the focus to it either.
        QCOMPARE(cancel->focusPolicy(), Qt::NoFocus);
        QCOMPARE(cancel->toolTip(), QStringLiteral("Cancel the cut (nothing is moved)"));
        QCOMPARE(cancel->accessibleName(), QStringLiteral("Cancel the cut"));
        QVERIFY(f.fakes.activation.calls.empty());
    }

    // On screens that blend no windows (X11 without a compositing manager)
    // transparent pixels show black: the panel is cut to its rounded shape
    // and every pixel left is opaque. Once windows are blended again, the
    // next showing is translucent with smooth corners.
    void withoutBlendingThePanelIsOpaqueAndCutToItsShape() {
        Fixture f;
        f.screens.blending = false;
        f.hud.update(cutOf(1), true);
        FloatingPanel* panel = f.hud.panel();
        const QRegion shape = panel->mask();
        const QRect box = panel->rect();
        // Only the corners are cut away: the middle of the left edge, at x = 0, still belongs to
        // the shape, so the panel keeps its full width.
        QVERIFY(!shape.contains(box.topLeft()));
        QVERIFY(!shape.contains(box.bottomRight()));
        QVERIFY(shape.contains(QPoint(0, box.center().y())));
        QVERIFY(shape.contains(box.center()));
        const QImage picture = panel->grab().toImage();
        int transparent = 0;
        // The rectangles of a region do not overlap, so each pixel is counted once. QRect's
        // right() and bottom() are the last pixels inside, hence the <= in both loops.
        for (const QRect& rect : shape) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) transparent += picture.pixelColor(x, y).alpha() < 255;
            }
        }
        QCOMPARE(transparent, 0);
        QVERIFY(!TestSupport::saveScreenshot(*panel, QStringLiteral("cut-opaque-form")).isEmpty());

        f.screens.blending = true;
        f.hud.update(cutOf(1), true);
        // An empty mask means none is set; one left from the opaque form would cut the smooth
        // corners.
        QVERIFY(panel->mask().isEmpty());
        QCOMPARE(panel->grab().toImage().pixelColor(0, 0).alpha(), 0);  // a see-through corner
    }

    void followsThePointerOnEveryUpdate() {
        Fixture f;
        f.hud.update(cutOf(1), true);
        // The size follows from the text and the font, so it is read from the panel, not fixed
        // here.
        const QSize size = f.hud.panel()->size();
        // Centred, 36 above the visible bottom (a dock of 70): 900 − 106 − height from the top.
        QCOMPARE(f.hud.panel()->geometry(),
                 QRect(720 - size.width() / 2, 900 - 106 - size.height(), size.width(), size.height()));
        f.screens.pointerAt = ScreenPoint{2000, 500};
        QCOMPARE(f.hud.panel()->x(), 720 - size.width() / 2);  // stays until the next update
        f.hud.update(cutOf(1), true);
        // Centre of the second screen: 1440 + 1920 / 2 = 2400.
        QCOMPARE(f.hud.panel()->x(), 1440 + 960 - size.width() / 2);
        // QRect's bottom() is one less than top plus height, hence the + 1. This screen has
        // nothing taken off its bottom, so only the gap of 36 remains, measured in Qt's
        // coordinates, which start at the first screen's top.
        QCOMPARE(f.hud.panel()->geometry().bottom() + 1, 900 - 36);
    }

    // The button only calls the handler; the panel goes away because the handler updates with no
    // cut. That update runs inside the button's own click, so the panel has to be hidden there,
    // not destroyed.
    void cancelRunsTheInstalledHandlerWhichHidesIt() {
        Fixture f;
        int cancels = 0;
        f.hud.setCancelHandler([&] {
            ++cancels;
            f.hud.update(std::nullopt, true);  // what the key tap's sync does
        });
        f.hud.update(cutOf(3), true);
        QTest::mouseClick(f.hud.panel()->findChild<QToolButton*>(QStringLiteral("cancelCut")), Qt::LeftButton);
        QCOMPARE(cancels, 1);
        QVERIFY(!f.hud.panel()->isVisible());
        QCOMPARE(f.hud.state().cut.get(), std::nullopt);
        QVERIFY(f.fakes.activation.calls.empty());
    }
};

// The test class sits in a .cpp file, so moc's output has to be included after it, as the last
// line does.
HALVANE_TEST_CLASS(CutHUDTests)
#include "CutHUDTests.moc"
