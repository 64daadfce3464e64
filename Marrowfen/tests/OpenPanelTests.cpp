/*
 * Drives the open dialog behind SystemOpenPanel while it is on screen. Since chooseItems returns
 * only once the dialog has closed, each test first starts a repeating timer, whose callback finds
 * the running dialog, acts on it and ends it. What the callback sees is kept in locals of the test
 * and checked after chooseItems has returned.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/OpenPanel.h"
#include "TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Marrowfen;
using Platform::FileURL;

namespace {

// Calls `step` on the open dialog every 20 ms until it returns true.
void whileDialogRuns(std::function<bool(QFileDialog&)> step) {
    // The timer has no parent, so it has to free itself. It uses deleteLater because it is still
    // emitting timeout when the step succeeds.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        // Ticks before the dialog is up find no modal widget, or one of another kind; the cast
        // then gives null and the next tick tries again.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && step(*dialog)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Needs Qt's own widget dialog, whose button box carries this object name. Both lookups are used
// without a null check.
QPushButton* acceptButton(QFileDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
}

}  // namespace

class OpenPanelTests : public QObject {
    Q_OBJECT

private slots:
    void choosesFilesAndFoldersTogether() {
        TestSupport::TempDir dir;
        dir.file("a.txt");
        dir.folder("Photos");
        // QVERIFY and QCOMPARE leave the enclosing function with a plain return, which a step
        // returning bool cannot do, so its findings are stored here.
        bool checked = false, enabled = false, ownDialog = false;
        QString buttonText;
        whileDialogRuns([&](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(dir.path()));
            auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            const QModelIndex root = list->rootIndex();
            // The dialog's model fills the folder in the background. Until both entries are listed
            // the step returns false and runs again on the next tick.
            if (list->model()->rowCount(root) < 2) return false;
            list->selectionModel()->select(
                QItemSelection(list->model()->index(0, 0, root), list->model()->index(1, 0, root)),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QApplication::processEvents();
            buttonText = acceptButton(dialog)->text();
            enabled = acceptButton(dialog)->isEnabled();
            ownDialog = dialog.testOption(QFileDialog::DontUseNativeDialog);
            checked = true;
            acceptButton(dialog)->click();
            return true;
        });
        auto chosen = SystemOpenPanel().chooseItems(nullptr, "Add");
        QVERIFY(checked);
        QCOMPARE(buttonText, QStringLiteral("Add"));
        QVERIFY(enabled);
        QVERIFY(ownDialog);
        QVERIFY(chosen);
        // Makes the comparison independent of the dialog's order. "Photos" comes first because an
        // upper-case P (80) is below a lower-case a (97).
        std::sort(chosen->begin(), chosen->end());
        QCOMPARE(chosen->size(), size_t(2));
        QCOMPARE(QString::fromStdString((*chosen)[0].path()), QString::fromStdString((dir / "Photos").path()));
        QCOMPARE(QString::fromStdString((*chosen)[1].path()), QString::fromStdString((dir / "a.txt").path()));
    }

    void cancelChoosesNothing() {
        whileDialogRuns([](QFileDialog& dialog) {
            dialog.reject();
            return true;
        });
        // A rejected dialog gives an empty result.
        QVERIFY(!SystemOpenPanel().chooseItems(nullptr, "Add"));
    }
};

HALVANE_TEST_CLASS(OpenPanelTests)
#include "OpenPanelTests.moc"
