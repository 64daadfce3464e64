/*
 * Drives the rename view through its real widgets and checks both what they show and what they
 * write to the rename model. ViewFixture puts the view in a plain window and adds helpers to list
 * files, drop URLs and select rows. The usual path is to list files, edit the rule, let the
 * preview pause pass with advance(120), and then read the footer, the table or the buttons. Work
 * that a button or an add starts is finished with settle(), so busy states have to be checked
 * before that call.
 */
#include "TestRegistry.h"

#include "Marrowfen/doubles/FakeOpenPanel.h"
#include "Marrowfen/doubles/ViewParts.h"
#include "Marrowfen/widgets/Card.h"
#include "Marrowfen/Desktop/OpenPanel.h"
#include "Marrowfen/rename/RenameFileListPane.h"
#include "Marrowfen/rename/RenameOptionsPane.h"
#include "Marrowfen/rename/RenameRowsModel.h"
#include "Marrowfen/rename/RenameView.h"
#include "Marrowfen/widgets/Stepper.h"
#include "Marrowfen/widgets/Symbols.h"
#include "RenameModelFixture.h"
#include "Screenshot.h"
#include "TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Marrowfen;
using MarrowfenKit::FileChange;
using MarrowfenKit::RenameRule;
using Platform::FileURL;
using Names = std::vector<std::string>;

namespace {

// The window's content in a plain window of the window's default size.
struct ViewFixture : TestSupport::RenameFixture {
    // The view shares the fixture's app, rename model and open panel, so a test can change these
    // from outside and watch the widgets follow. The window is shown here because isVisible() is
    // false for every widget in a hidden window.
    ViewFixture() {
        window.resize(RenameView::defaultWidth, RenameView::defaultHeight);
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new RenameView(*app, rename(), openPanel, &window);
        layout->addWidget(view);
        window.show();
    }

    // These wrappers are made anew on each call from the pane that view points to, so none of them
    // may be used once a test has deleted the view.
    RenameOptionsParts options() { return {*view->options()}; }
    RenameFileListParts list() { return {listPane()}; }
    RenameFileListPane& listPane() { return *view->fileList(); }
    QString status() { return list().statusLabel()->text(); }

    // Ten files a.txt … in a temporary folder, listed.
    void listFiles(std::initializer_list<const char*> names) {
        std::vector<FileURL> urls;
        for (const char* name : names) urls.push_back(dir.file(name));
        // add() extends the list, so a second listFiles call keeps the earlier rows and puts the
        // new ones after them.
        rename().add(urls);
        settle();
    }

    // Plays a drag by sending the enter and drop events straight to the target. The drop is sent
    // even when the enter was refused, so a test that cares has to check entered itself. Both
    // events point at the local data, which is enough because sendEvent handles them before it
    // returns.
    void drop(const QByteArray& uriList, QWidget* target = nullptr) {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        QWidget* on = target != nullptr ? target : &listPane();
        const QPoint at = on->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        entered = enter.isAccepted();
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &dropped);
    }

    void selectRows(std::initializer_list<int> rows) {
        auto* selection = list().table()->selectionModel();
        // Select adds to what is already selected, so the old selection has to go first. Rows
        // widens the single index to its whole row.
        selection->clearSelection();
        for (int row : rows) {
            selection->select(list().rows()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    TestSupport::TempDir dir;
    FakeOpenPanel openPanel;
    // Members are destroyed in reverse order, so the window and the view it owns go before the
    // open panel and the base fixture that the view was given.
    QWidget window;
    // Owned by window as its Qt parent. Deleting it early also takes it off the parent's list of
    // children, so it isn't deleted twice.
    RenameView* view = nullptr;
    bool entered = false;
};

QString uri(const FileURL& url) {
    return QString::fromStdString(url.urlString());
}

}  // namespace

// Each slot builds its own ViewFixture, so rule, list and undo log start afresh and no slot relies
// on another having run.
class RenameViewTests : public QObject {
    Q_OBJECT

private slots:
    void replaceFieldTitleFollowsRegularExpressions() {
        ViewFixture f;
        QLineEdit* replace = f.options().replaceField();
        QCOMPARE(replace->placeholderText(), QStringLiteral("Replace with"));
        f.options().regexToggle()->click();
        QVERIFY(f.rename().rule.get().useRegex);
        QCOMPARE(replace->placeholderText(), QStringLiteral("Replace with ($1, $2 for groups)"));
        // The hint about groups goes into the placeholder only; the accessible name must stay the
        // same in both modes.
        QCOMPARE(replace->accessibleName(), QStringLiteral("Replace with"));
        f.options().regexToggle()->click();
        QCOMPARE(replace->placeholderText(), QStringLiteral("Replace with"));
        QCOMPARE(replace->accessibleName(), QStringLiteral("Replace with"));
        QCOMPARE(f.options().findField()->accessibleName(), QStringLiteral("Find"));
        QCOMPARE(f.options().casePicker()->accessibleName(), QStringLiteral("Change case"));

        // Typing edits the rule; the preview follows after the pause.
        f.listFiles({"report.txt"});
        QTest::keyClicks(f.options().findField(), "rep");
        QCOMPARE(f.rename().rule.get().find, std::string("rep"));
        QVERIFY(f.rename().isRefreshPending());
        // The step of 120 has to cover the whole pause, or the refresh would still be pending at
        // the next check.
        f.advance(120);
        QVERIFY(!f.rename().isRefreshPending());
    }

    void numberingControlsHiddenAndShown() {
        ViewFixture f;
        QWidget* controls = f.options().numberingControls();
        // isVisibleTo() looks at hidden states up to the given window, so the answer doesn't
        // depend on the window being on screen.
        QVERIFY(!controls->isVisibleTo(&f.window));
        // QComboBox sends activated when a user picks an entry. Emitting it by hand doesn't move
        // the current index, so the handler must go by the number passed: 1 is prefix, 2 is
        // suffix, and 0 hides the controls again.
        emit f.options().numberingPicker()->activated(1);
        QCOMPARE(f.rename().rule.get().numbering, RenameRule::Numbering::prefix);
        QVERIFY(controls->isVisibleTo(&f.window));
        QCOMPARE(f.options().startStepper()->label(), QStringLiteral("Start at 1"));
        QCOMPARE(f.options().stepStepper()->label(), QStringLiteral("Step 1"));
        QCOMPARE(f.options().digitsStepper()->label(), QStringLiteral("Digits 2 (01)"));
        emit f.options().numberingPicker()->activated(2);
        QCOMPARE(f.rename().rule.get().numbering, RenameRule::Numbering::suffix);
        emit f.options().numberingPicker()->activated(0);
        QVERIFY(!controls->isVisibleTo(&f.window));
    }

    void digitSamplesAndStoredValuesOutsideTheRanges() {
        ViewFixture f;
        // Writes to the rule directly and not through the steppers, which is how values beyond the
        // steppers' ranges get in.
        auto show = [&](std::int64_t start, std::int64_t digits) {
            f.editRule([&](RenameRule& r) {
                r.numbering = RenameRule::Numbering::suffix;
                r.start = start;
                r.digits = digits;
            });
        };
        show(7, 3);
        QCOMPARE(f.options().digitsStepper()->label(), QStringLiteral("Digits 3 (007)"));
        show(123, 2);
        QCOMPARE(f.options().digitsStepper()->label(), QStringLiteral("Digits 2 (123)"));
        show(1, 12);
        QCOMPARE(f.options().digitsStepper()->label(), QStringLiteral("Digits 12 (000000001)"));
        show(1, std::int64_t(1) << 62);
        QCOMPARE(f.options().digitsStepper()->label(), QStringLiteral("Digits 4611686018427387904 (000000001)"));

        // Shown as stored, and left alone until a press.
        show(-3, 12);
        QCOMPARE(f.options().startStepper()->label(), QStringLiteral("Start at -3"));
        QCOMPARE(f.rename().rule.get().start, -3);
        QCOMPARE(f.rename().rule.get().digits, 12);
        // Both values lie outside their ranges, so the button leading further out is off and the
        // first press the other way lands on the nearest limit. Digits go from 12 to 6 and not to
        // 11; the start goes from -3 to 0 and not to -2. Once inside the range, the next press is
        // an ordinary step from 0 to 1.
        QVERIFY(!f.options().digitsStepper()->upButton()->isEnabled());
        f.options().digitsStepper()->downButton()->click();
        QCOMPARE(f.rename().rule.get().digits, 6);
        QVERIFY(!f.options().startStepper()->downButton()->isEnabled());
        f.options().startStepper()->upButton()->click();
        QCOMPARE(f.rename().rule.get().start, 0);
        f.options().startStepper()->upButton()->click();
        QCOMPARE(f.rename().rule.get().start, 1);
        QCOMPARE(f.options().startStepper()->label(), QStringLiteral("Start at 1"));
    }

    void separatorCaptionOnlyForOneSpace() {
        ViewFixture f;
        QLabel* caption = f.options().separatorCaption();
        // The rule starts with one space as its separator, so the caption is there before any
        // edit.
        QCOMPARE(caption->text(), QStringLiteral("(a space)"));
        for (const char* other : {"", "  ", "-"}) {
            f.editRule([&](RenameRule& r) { r.separator = other; });
            QCOMPARE(caption->text(), QString());
            QCOMPARE(f.options().separatorField()->text(), QString::fromUtf8(other));
        }
        // The loop leaves "-" in the field, so it is emptied first to make the typed space the
        // whole text.
        f.options().separatorField()->clear();
        QTest::keyClick(f.options().separatorField(), Qt::Key_Space);
        QCOMPARE(f.rename().rule.get().separator, std::string(" "));
        QCOMPARE(caption->text(), QStringLiteral("(a space)"));
    }

    void resetSettings() {
        ViewFixture f;
        int configWrites = 0;
        auto watch = f.app->config.observe([&](const auto&) { ++configWrites; });
        // A reset with nothing to put back must neither schedule a preview nor write the config.
        f.options().resetButton()->click();
        QVERIFY(!f.rename().isRefreshPending());
        QCOMPARE(configWrites, 0);

        f.editRule([](RenameRule& r) {
            r.find = "x";
            r.useRegex = true;
            r.numbering = RenameRule::Numbering::prefix;
            r.caseChange = RenameRule::CaseChange::title;
        });
        f.advance(120);
        // The edits above have had their preview and their writes, so counting from zero here
        // leaves only what the reset does: four changed fields go back in a single write.
        configWrites = 0;
        f.options().resetButton()->click();
        QCOMPARE(f.rename().rule.get(), RenameRule());
        QCOMPARE(configWrites, 1);
        QVERIFY(f.rename().isRefreshPending());
        QCOMPARE(f.options().findField()->text(), QString());
        QVERIFY(!f.options().regexToggle()->isChecked());
        QCOMPARE(f.options().casePicker()->currentText(), QStringLiteral("Keep"));
        QVERIFY(!f.options().numberingControls()->isVisibleTo(&f.window));
    }

    void emptyState() {
        ViewFixture f;
        QCOMPARE(f.list().countLabel()->text(), QStringLiteral("0 items"));
        QVERIFY(f.list().emptyState()->isVisible());
        QVERIFY(!f.list().table()->isVisible());
        QCOMPARE(f.status(), QStringLiteral("Nothing to rename yet."));
        QVERIFY(!f.list().clearButton()->isEnabled());
        QVERIFY(!f.list().removeButton()->isEnabled());
        QVERIFY(!f.list().renameButton()->isEnabled());
        QVERIFY(!f.list().undoButton()->isEnabled());
        QCOMPARE(f.list().renameButton()->text(), QStringLiteral("Rename"));
        // Both ways of adding stay open on an empty list, while the actions that need rows or an
        // undo entry are off.
        QVERIFY(f.list().addFilesButton()->isEnabled());
        QVERIFY(f.list().addFinderSelectionButton()->isEnabled());
        // An empty result counts as a failed screenshot and fails the test.
        QVERIFY(!TestSupport::saveScreenshot(f.window, "rename-empty").isEmpty());
    }

    void footerAndRenameButton() {
        ViewFixture f;
        f.listFiles({"a.txt", "b.txt", "c.txt"});
        QCOMPARE(f.list().countLabel()->text(), QStringLiteral("3 items"));
        QVERIFY(f.list().table()->isVisible());
        // The footer counts changes and not files: three files under a rule that alters nothing
        // read the same as an empty list.
        QCOMPARE(f.status(), QStringLiteral("Nothing to rename yet."));

        f.editRule([](RenameRule& r) {
            r.numbering = RenameRule::Numbering::suffix;
            r.digits = 3;
        });
        f.advance(120);
        QCOMPARE(f.status(), QStringLiteral("3 files will be renamed."));
        QCOMPARE(f.list().renameButton()->text(), QStringLiteral("Rename 3 Files"));
        QVERIFY(f.list().renameButton()->isEnabled());
        // The number goes before the extension: "a", the separator space, then 1 padded to three
        // digits gives "a 001.txt".
        QCOMPARE(f.list().rows()->index(0, RenameRowsModel::newName).data().toString(), QStringLiteral("a 001.txt"));
        QCOMPARE(f.list().rows()->index(0, RenameRowsModel::status).data().toString(), QStringLiteral("ready"));
        QVERIFY(!TestSupport::saveScreenshot(f.window, "rename-three-ready-numbered").isEmpty());

        // One change.
        f.editRule([](RenameRule& r) {
            // With numbering off, find and replace is all that is left. Only b.txt contains a "b",
            // so one file changes and the button drops its count.
            r.numbering = RenameRule::Numbering::off;
            r.find = "b";
            r.replace = "B";
            r.matchCase = true;
        });
        f.advance(120);
        QCOMPARE(f.status(), QStringLiteral("1 file will be renamed."));
        QCOMPARE(f.list().renameButton()->text(), QStringLiteral("Rename"));

        // A problem: the footer turns to it, Rename is off.
        f.editRule([](RenameRule& r) { r.replace = "a"; });
        // The find text is still "b", so b.txt would now become a.txt, a name that row 0 keeps.
        // The problem is reported on row 1, the row that would change, which makes one problem and
        // not two.
        f.advance(120);
        QCOMPARE(f.status(), QStringLiteral("1 name has a problem"));
        QVERIFY(f.list().statusSymbol()->isVisible());
        QVERIFY(!f.list().renameButton()->isEnabled());
        QCOMPARE(f.list().rows()->index(1, RenameRowsModel::status).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Another file in the list keeps this name"));
        QVERIFY(!TestSupport::saveScreenshot(f.window, "rename-problem-row").isEmpty());

        // A message goes before both.
        f.rename().message.set(std::string(
            "Select files in the file manager, then click Add File Manager Selection (or drop files here)."));
        QCOMPARE(f.status(),
                 QStringLiteral(
                     "Select files in the file manager, then click Add File Manager Selection (or drop files here)."));
        // The symbol belongs to the problem text, so it goes while a message covers that text.
        // Clearing the message brings the problem back without a new preview.
        QVERIFY(!f.list().statusSymbol()->isVisible());
        f.rename().message.set(std::nullopt);
        QCOMPARE(f.status(), QStringLiteral("1 name has a problem"));
    }

    void patternError() {
        ViewFixture f;
        f.listFiles({"a.txt", "b.txt"});
        QVERIFY(!f.options().patternErrorRow()->isVisible());
        f.editRule([](RenameRule& r) {
            r.useRegex = true;
            r.find = "(unclosed";
        });
        QVERIFY(!f.options().patternErrorRow()->isVisible());  // not before the preview
        // The pattern is judged when the preview runs, so the error row appears after the pause
        // and, further down, goes away only after another one.
        f.advance(120);
        QVERIFY(f.options().patternErrorRow()->isVisible());
        // Only the fixed beginning is compared; the reason that follows isn't pinned.
        QVERIFY(f.options().patternError()->text().startsWith(QStringLiteral("The pattern doesn't work: ")));
        QVERIFY(!f.list().renameButton()->isEnabled());
        QVERIFY(!TestSupport::saveScreenshot(f.window, "rename-pattern-error").isEmpty());
        // useRegex stays on from the edit before, so this shows that a valid pattern clears the
        // error, and not a switch back to plain search.
        f.editRule([](RenameRule& r) { r.find = "(closed)"; });
        f.advance(120);
        QVERIFY(!f.options().patternErrorRow()->isVisible());
    }

    void renameShowsBusyThenTheMessage() {
        ViewFixture f;
        f.listFiles({"a.txt", "b.txt"});
        f.editRule([](RenameRule& r) { r.caseChange = RenameRule::CaseChange::upper; });
        f.advance(120);
        f.list().renameButton()->click();
        // The click only starts the work. The busy state lasts until settle() lets it finish, so
        // it has to be read first.
        QVERIFY(f.list().busyIndicator()->isVisible());
        QVERIFY(!f.list().renameButton()->isEnabled());
        QVERIFY(!f.list().undoButton()->isEnabled());
        f.settle();
        QVERIFY(!f.list().busyIndicator()->isVisible());
        QCOMPARE(f.status(), QStringLiteral("Renamed 2 items."));
        QVERIFY(f.list().undoButton()->isEnabled());
        // The list follows the renamed files, so the current name is now A.txt. The extension
        // isn't touched by the case change.
        QCOMPARE(f.list().rows()->index(0, RenameRowsModel::now).data().toString(), QStringLiteral("A.txt"));
        QVERIFY(!TestSupport::saveScreenshot(f.window, "rename-after-rename").isEmpty());

        // Undo Rename: busy while the undo runs, then the old names.
        f.list().undoButton()->click();
        // The undo is file work as well, so it turns off both buttons until it is done.
        QVERIFY(!f.list().undoButton()->isEnabled());
        QVERIFY(!f.list().renameButton()->isEnabled());
        f.settle();
        QCOMPARE(f.status(), QStringLiteral("Put the old names back."));
        QCOMPARE(f.list().rows()->index(0, RenameRowsModel::now).data().toString(), QStringLiteral("a.txt"));
        // The rename has been taken back, so there is nothing left for this button to undo.
        QVERIFY(!f.list().undoButton()->isEnabled());
    }

    void commandReturnOnlyWhenRenameIsEnabled() {
        ViewFixture f;
        // Qt matches shortcuts against the active window, so the key press would go nowhere
        // without this wait.
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.listFiles({"a.txt"});
        f.options().findField()->setFocus();
        // Qt maps ControlModifier to the Command key on macOS, so one binding serves each
        // platform.
        QTest::keyClick(&f.window, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!f.app->fileWorkRunning.get());  // nothing to rename

        f.editRule([](RenameRule& r) { r.caseChange = RenameRule::CaseChange::upper; });
        f.advance(120);
        // Qt gives the keypad's Enter a key code of its own, apart from Return, so it is tried
        // too. It is sent to the widget with the focus, as real typing would be, and must work
        // from a text field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::ControlModifier);
        QVERIFY(f.app->fileWorkRunning.get());
        f.settle();
        QCOMPARE(f.status(), QStringLiteral("Renamed 1 item."));
        QVERIFY(Platform::FileSystem::exists(f.dir / "A.txt"));
    }

    void drops() {
        ViewFixture f;
        const FileURL a = f.dir.file("a.txt"), b = f.dir.file("b.txt"), folder = f.dir.folder("Photos");
        int adds = 0;  // each add makes one change of the list, also when it adds nothing
        auto watch = f.rename().urls.observe([&](const auto&) { ++adds; });

        f.drop((uri(a) + "\r\n").toUtf8());
        QVERIFY(f.entered);
        f.drop((uri(a) + "\r\n").toUtf8());  // the same file in a second drop
        QCOMPARE(f.listedNames(), (Names{"a.txt"}));
        // An item view receives drag events on its viewport, so a drop over the table has to be
        // taken there as well. The list names b.txt twice and adds it once, and a folder is
        // accepted like a file.
        f.drop((uri(b) + "\r\n" + uri(b) + "\r\n" + uri(folder) + "\r\n").toUtf8(), f.list().table()->viewport());
        QCOMPARE(f.listedNames(), (Names{"a.txt", "b.txt", "Photos"}));
        QCOMPARE(adds, 3);  // one per drop

        f.drop("https://example.com/c.txt\r\n");
        QVERIFY(f.entered);  // any drag carrying URLs is taken
        QCOMPARE(f.listedNames(), (Names{"a.txt", "b.txt", "Photos"}));
        // The web link leaves no file to add, so the list isn't touched at all. An empty add would
        // have raised the count to 4.
        QCOMPARE(adds, 3);
    }

    void addFilesAndFinderSelection() {
        ViewFixture f;
        f.openPanel.answer = std::vector<FileURL>{FileURL("/d/x"), FileURL("/d/y")};
        f.list().addFilesButton()->click();
        QCOMPARE(f.openPanel.runs, 1);
        QCOMPARE(std::string(f.openPanel.lastPrompt), std::string("Add"));
        QCOMPARE(f.listedNames(), (Names{"x", "y"}));
        f.openPanel.answer = std::nullopt;  // cancelled
        f.list().addFilesButton()->click();
        QCOMPARE(f.listedNames(), (Names{"x", "y"}));

        // The answer reaches the model even when the window is gone by then.
        f.fakes.finder.selection = {FileURL("/d/z"), FileURL("/d/x")};
        // Holds the reply back until releaseAnswers(), which leaves room to delete the view in
        // between.
        f.fakes.finder.deferAnswers = true;
        f.list().addFinderSelectionButton()->click();
        // The pending reply must therefore reach the model without going through the view. From
        // here on the fixture's list() and options() can't be used, as they would read the deleted
        // view.
        delete f.view;
        f.fakes.finder.releaseAnswers();
        // x was listed already, so only z is added, at the end.
        QCOMPARE(f.listedNames(), (Names{"x", "y", "z"}));
    }

    // Offered only where the bridge can tell the file manager's selection.
    void addFinderSelectionFollowsTheBridge() {
        ViewFixture f;
        QVERIFY(!f.list().addFinderSelectionButton()->isHidden());
        // The button follows the shared bridge value at once, with no settle() or restart needed.
        // isHidden() reads the button's own hidden flag, whatever its parents do.
        f.app->bridge.modify([](BridgeAvailability& a) { a.selection = false; });
        QVERIFY(f.list().addFinderSelectionButton()->isHidden());
        f.app->bridge.modify([](BridgeAvailability& a) { a.selection = true; });
        QVERIFY(!f.list().addFinderSelectionButton()->isHidden());
    }

    void deleteRemovesTheSelectedRows() {
        ViewFixture f;
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.listFiles({"a", "b", "c", "d"});
        // Rows 0 and 2 are a and c, so both must be worked out before either is removed: taking a
        // away first moves c to row 1.
        f.selectRows({0, 2});
        QVERIFY(f.list().removeButton()->isEnabled());
        f.list().table()->setFocus();
        QTest::keyClick(f.list().table(), Qt::Key_Delete);
        QCOMPARE(f.listedNames(), (Names{"b", "d"}));
        // The rows below have moved up, so a selection kept by number would now mean other files.
        QVERIFY(f.listPane().selection().empty());
        QVERIFY(!f.list().removeButton()->isEnabled());
        // Row 1 is d now, since only b and d are left. Backspace has to remove it just as Delete
        // did.
        f.selectRows({1});
        QTest::keyClick(f.list().table(), Qt::Key_Backspace);
        QCOMPARE(f.listedNames(), (Names{"b"}));
        f.list().clearButton()->click();
        QVERIFY(f.rename().urls.get().empty());
        QVERIFY(f.list().emptyState()->isVisible());
    }

    void selectionSurvivesARuleChangeAndAnAdd() {
        ViewFixture f;
        f.listFiles({"a", "b", "c"});
        f.selectRows({1, 2});
        f.editRule([](RenameRule& r) { r.caseChange = RenameRule::CaseChange::upper; });
        f.advance(120);
        QCOMPARE(f.listPane().selection(), (std::set<std::int64_t>{1, 2}));
        f.listFiles({"d"});
        // The new file goes to the end as row 3, so 1 and 2 still stand for b and c.
        QCOMPARE(f.listPane().selection(), (std::set<std::int64_t>{1, 2}));
        QCOMPARE(f.list().rows()->rowCount(), 4);
    }

    void undoRenameFollowsTheUndoLog() {
        ViewFixture f;
        f.listFiles({"a.txt"});
        f.editRule([](RenameRule& r) { r.caseChange = RenameRule::CaseChange::upper; });
        f.advance(120);
        f.list().renameButton()->click();
        f.settle();
        QVERIFY(f.list().undoButton()->isEnabled());
        // A newer entry now lies on top of the rename in the undo log. The button stands for the
        // rename alone, so it goes off and doesn't undo the other entry instead.
        f.app->record("New File", FileChange::created({f.dir / "new.txt"}));
        QVERIFY(!f.list().undoButton()->isEnabled());
        f.listPane().undoRename();  // refused: the newest entry is not the rename
        // Both entries are still there, so the refused call took nothing off the log.
        QCOMPARE(f.app->undo.get().entries.size(), size_t(2));
        // Takes back the newest entry, which makes the rename the newest again and turns its
        // button back on.
        f.app->undoLast();
        f.settle();
        QVERIFY(f.list().undoButton()->isEnabled());
        QCOMPARE(f.status(), QStringLiteral("Renamed 1 item."));
    }

    void tenThousandRows() {
        ViewFixture f;
        std::vector<FileURL> urls;
        // Counting from 10000 gives every name five digits, from IMG_10000.JPG to IMG_19999.JPG.
        for (int i = 0; i < 10000; ++i) urls.emplace_back("/data/Holiday/IMG_" + std::to_string(10000 + i) + ".JPG");
        // Both lookups are replaced before the add, so these made-up paths need no files on disk
        // and no new name counts as taken.
        f.rename().exists = [](const FileURL&) { return false; };
        f.rename().isDirectory = [](const FileURL&) { return false; };
        f.rename().add(urls);
        f.editRule([](RenameRule& r) {
            // IMG_10000.JPG becomes "Holiday 10000 00001.JPG". Five digits also fit the last
            // number, 10000, so all the numbers have the same width.
            r.find = "IMG_";
            r.replace = "Holiday ";
            r.numbering = RenameRule::Numbering::suffix;
            r.digits = 5;
        });
        // The add and the edit share this one wait, with no settle() between them, and the whole
        // list must have its preview by the end of it.
        f.advance(120);
        QCOMPARE(f.list().countLabel()->text(), QStringLiteral("10000 items"));
        QCOMPARE(f.list().rows()->rowCount(), 10000);
        QCOMPARE(f.list().renameButton()->text(), QStringLiteral("Rename 10000 Files"));
        // Brings the last rows into view, so the screenshot shows the end of the long list.
        f.list().table()->scrollToBottom();
        QVERIFY(!TestSupport::saveScreenshot(f.window, "rename-ten-thousand").isEmpty());
    }
};

HALVANE_TEST_CLASS(RenameViewTests)
#include "RenameViewTests.moc"
