/*
 * Checks, on real widgets, how closing a window is routed through a CloseGuard, and how helpers
 * report a view's window and undo stack. In the close tests a guard is installed on a window, a
 * callback gives the verdict, and the test compares visibility with a count of how often the
 * callback ran. The callbacks capture locals by reference, so a test can change the verdict or
 * read the count between closes. The reporting tests append every callback to a list and compare
 * the whole list, so a repeated or missing report fails too.
 */
#include "Suites.h"

#include "Plinthwork/CloseGuard.h"
#include "Plinthwork/Plinthset.h"
#include "Plinthwork/WindowReader.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QtTest>

#include <cstddef>
#include <memory>
#include <new>

using namespace Plinthwork;

namespace {

// A window that refuses every close request of its own.
class StubbornWindow : public QWidget {
public:
    // Counts the close events that reach this widget's own handler; zero after a close means the
    // handler was bypassed.
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++asked;
        event->ignore();
    }
};

// Waits for activation because the tests of closeKeyWindow depend on which window is active, and
// activation may arrive only after the event loop has run.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

}  // namespace

class WindowHelpersTests : public QObject {
    Q_OBJECT

private slots:
    void closeButtonAsksTheGuard() {
        CloseGuard guard;
        int asked = 0;
        bool answer = false;
        guard.shouldClose = [&] {
            ++asked;
            return answer;
        };
        QWidget window;
        window.show();
        guard.install(&window);
        QCOMPARE(guard.main.data(), &window);

        // A click on the close button reaches the window as a close request.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(asked, 1);

        QVERIFY(!guard.request(&window));
        QVERIFY(window.isVisible());
        QCOMPARE(asked, 2);

        // The callback holds a reference to this variable, so the guard sees the new verdict
        // without being installed again.
        answer = true;
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }

    // The guard's own closes do not ask the window, which could refuse.
    void guardClosesDirectly() {
        CloseGuard guard;
        StubbornWindow routed, unrouted;
        routed.show();
        unrouted.show();
        guard.install(&routed);

        // No shouldClose is set here, and the request is still granted.
        QVERIFY(guard.request(&routed));
        QVERIFY(!routed.isVisible());
        QCOMPARE(routed.asked, 0);

        guard.closeClicked(&unrouted);
        QVERIFY(!unrouted.isVisible());
        QCOMPARE(unrouted.asked, 0);
        // The temporary route is gone: the window answers for itself again.
        unrouted.show();
        QVERIFY(!unrouted.close());
        QCOMPARE(unrouted.asked, 1);
    }

    void closeClickedWithoutAView() {
        CloseGuard guard;
        int asked = 0;
        guard.shouldClose = [&] {
            ++asked;
            return true;
        };
        // Neither a view nor a main window: nothing.
        guard.closeClicked(nullptr);
        QCOMPARE(asked, 0);

        auto window = std::make_unique<QWidget>();
        window->show();
        guard.install(window.get());
        // Called the way a close button calls it, by name.
        QObject notAView;
        // invokeMethod finds the slot by its name and argument type and returns false if nothing
        // matches. Both objects live in this thread, so the slot has run by the next line. The
        // argument is not a widget, so the main window is closed instead.
        QVERIFY(QMetaObject::invokeMethod(&guard, "closeClicked", Q_ARG(QObject*, &notAView)));
        QVERIFY(!window->isVisible());
        QCOMPARE(asked, 1);

        // A destroyed main window is forgotten.
        window.reset();
        QVERIFY(guard.main.isNull());
        guard.closeClicked(nullptr);
        QCOMPARE(asked, 1);
    }

    void closeKeyWindowAsksOnlyForTheMainWindow() {
        CloseGuard guard;
        int asked = 0;
        guard.shouldClose = [&] {
            ++asked;
            return false;
        };
        QWidget main, other;
        guard.install(&main);
        showActive(main);

        // The Close Window item with the guarded action.
        auto model = MenuBarModel::standard("Halvane");
        plinthset(model, CloseWindowAction::guardedBy(guard), std::nullopt);
        // Runs the replaced action directly, without a menu. The verdict is false, so the main
        // window stays visible and the count goes from 0 to 1.
        model.menu("File")->groups[1].items[0].action();
        QVERIFY(main.isVisible());
        QCOMPARE(asked, 1);

        // Once the other window is active it closes without a question, so the count stays at 1
        // even though the verdict is still false.
        showActive(other);
        guard.closeKeyWindow();
        QVERIFY(!other.isVisible());
        QCOMPARE(asked, 1);

        guard.shouldClose = [] { return true; };
        showActive(main);
        guard.closeKeyWindow();
        QVERIFY(!main.isVisible());
    }

    void installingTwiceOrMoving() {
        CloseGuard guard;
        int asked = 0;
        guard.shouldClose = [&] {
            ++asked;
            return false;
        };
        QWidget first, second;
        first.show();
        second.show();
        guard.install(&first);
        guard.install(&first);
        QVERIFY(!first.close());
        QCOMPARE(asked, 1);  // one filter, asked once

        guard.install(&second);
        QCOMPARE(guard.main.data(), &second);
        QVERIFY(!first.close());  // still routed to the guard
        QCOMPARE(asked, 2);

        // Another guard takes a window over.
        CloseGuard other;
        other.install(&first);
        // The second guard has no shouldClose, so the close succeeds, and the first guard's count
        // stays at 2.
        QVERIFY(first.close());
        QCOMPARE(asked, 2);

        // A window without a close button becomes main but is not routed.
        QWidget bare(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        bare.show();
        guard.install(&bare);
        QCOMPARE(guard.main.data(), &bare);
        QVERIFY(bare.close());
        QCOMPARE(asked, 2);
    }

    // A guard made where a freed one lived is a different guard to the
    // windows that guard routed.
    void aNewGuardAtAFreedGuardsAddress() {
        QWidget window;
        window.show();
        // Placement new into one aligned buffer gives both guards the same address, which two heap
        // allocations would not guarantee.
        alignas(CloseGuard) std::byte storage[sizeof(CloseGuard)];
        auto* freed = new (storage) CloseGuard;
        freed->install(&window);
        freed->~CloseGuard();

        auto* guard = new (storage) CloseGuard;
        guard->shouldClose = [] { return false; };
        guard->install(&window);
        QVERIFY(!window.close());
        // The buffer is only bytes, so nothing destroys the guard automatically; this call must
        // come before the buffer goes out of scope.
        guard->~CloseGuard();
    }

    void windowReaderReportsItsWindow() {
        QList<QWidget*> reports;
        WindowReader reader([&](QWidget* window) { reports << window; });
        std::unique_ptr<WindowReader::Probe> loose(reader.makeProbe());
        reader.update(*loose);
        // A shown probe without a parent is a top-level widget itself, yet it is not reported as
        // its own window.
        loose->show();
        QVERIFY(reports.isEmpty());

        QWidget window;
        auto* content = new QWidget(&window);
        auto* probe = reader.makeProbe();
        probe->setParent(content);
        // The report names the top-level window, not the direct parent. The update below reports
        // it again although nothing changed.
        QCOMPARE(reports, QList<QWidget*>{&window});
        reader.update(*probe);
        QCOMPARE(reports, (QList<QWidget*>{&window, &window}));

        probe->setParent(nullptr);
        QCOMPARE(reports.size(), qsizetype(2));
        // Detaching the probe ended the window's ownership of it, so the test has to delete it.
        delete probe;
    }

    void guardsWindowCloseInstallsOnTheHostWindow() {
        CloseGuard guard;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new QWidget;
        layout->addWidget(view);
        guardsWindowClose(view, guard);
        window.show();
        QCOMPARE(guard.main.data(), &window);
        guard.shouldClose = [] { return false; };
        QVERIFY(!window.close());
        guard.shouldClose = [] { return true; };
        QVERIFY(window.close());
    }

    void undoManagerReportedOnAppearAndChange() {
        QWidget window;
        auto* view = new QWidget(&window);
        QList<QUndoStack*> reports;
        windowUndoManager(view, [&](QUndoStack* manager) { reports << manager; });
        QVERIFY(reports.isEmpty());

        QUndoStack first, second;
        window.show();
        QCOMPARE(reports, QList<QUndoStack*>{nullptr});
        setUndoManager(&window, &first);
        setUndoManager(&window, &first);
        QCOMPARE(reports, (QList<QUndoStack*>{nullptr, &first}));
        // A stack set on the view takes precedence over the one set on its window.
        setUndoManager(view, &second);
        QCOMPARE(reports, (QList<QUndoStack*>{nullptr, &first, &second}));
        window.hide();
        window.show();
        // Showing the window again with the same stack adds no report.
        QCOMPARE(reports.size(), qsizetype(3));

        // A manager freed while still set is gone, never read again.
        auto* doomed = new QUndoStack;
        setUndoManager(view, doomed);
        delete doomed;
        // The view does not fall back to the window's stack, which is still the first one, when
        // its own is freed.
        QCOMPARE(undoManager(view), nullptr);
        setUndoManager(&window, &first);
        // The freed stack's pointer is only compared here, not dereferenced.
        QCOMPARE(reports, (QList<QUndoStack*>{nullptr, &first, &second, doomed, nullptr}));
    }
};

int runWindowHelpersTests(int argc, char** argv) {
    WindowHelpersTests tests;
    // The result is nonzero when a test fails, which is what main() counts.
    return QTest::qExec(&tests, argc, argv);
}

#include "WindowHelpersTests.moc"
