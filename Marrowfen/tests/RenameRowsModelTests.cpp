/*
 * Checks what a table model shows for a list of rename rows, and that handing it new rows leaves a
 * view's selection in place. A helper builds the rows, setRows passes them to the model, and the
 * tests read them back through model indexes and roles. A QAbstractItemModelTester is attached
 * before the first setRows in both tests, so each row change is also held against Qt's own rules
 * for item models.
 */
#include "TestRegistry.h"

#include "Marrowfen/rename/RenameRowsModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::RenameRow;
using Status = MarrowfenKit::RenameRow::Status;

namespace {

// The first field is the vector's size before the push, so it counts 0, 1, 2 in list order: in
// {"a", "b"} the second row gets 1, /d/b and "new b".
std::vector<RenameRow> rowsNamed(std::initializer_list<const char*> names, Status status = Status::ok()) {
    std::vector<RenameRow> rows;
    for (const char* name : names) {
        rows.push_back(RenameRow{static_cast<std::int64_t>(rows.size()), Platform::FileURL(std::string("/d/") + name),
                                 std::string("new ") + name, status});
    }
    return rows;
}

// Sorted, so a comparison doesn't depend on the order in which Qt reports the selected rows.
QList<int> selectedRows(const QItemSelectionModel& selection) {
    QList<int> rows;
    for (const auto& index : selection.selectedRows()) rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

class RenameRowsModelTests : public QObject {
    Q_OBJECT

private slots:
    void cellsShowNamesAndStatus() {
        auto rows = rowsNamed({"a.txt", "b.txt", "c.txt"});
        RenameRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Row 0 keeps Status::ok(), so the three rows cover ready, unchanged and problem.
        rows[1].status = Status::unchanged();
        rows[2].status = Status::problem("Two files would be called this");
        model.setRows(rows);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Now");
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "New name");
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "");
        QCOMPARE(model.index(0, 0).data().toString(), "a.txt");
        QCOMPARE(model.index(0, 1).data().toString(), "new a.txt");
        QCOMPARE(model.index(0, 2).data().toString(), "ready");
        QCOMPARE(model.index(1, 2).data().toString(), "no change");
        QCOMPARE(model.index(2, 2).data().toString(), "Two files would be called this");
        QCOMPARE(model.index(2, 2).data(Qt::ToolTipRole).toString(), "Two files would be called this");
        // An invalid QVariant means that the model has nothing to say for the role, and the view
        // keeps its default.
        QVERIFY(!model.index(0, 2).data(Qt::ToolTipRole).isValid());
        QCOMPARE(model.index(0, 1).data(Qt::FontRole).value<QFont>().weight(), QFont::DemiBold);
        QVERIFY(!model.index(1, 1).data(Qt::FontRole).isValid());
        QVERIFY(model.index(1, 0).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model.index(0, 0).data(Qt::ForegroundRole).isValid());
    }

    void newRowsKeepTheSelection() {
        std::vector<RenameRow> preview;  // outlives the table model that reads it
        RenameRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QItemSelectionModel selection(&model);
        // The rows are read in place, as the window reads its model's preview.
        preview = rowsNamed({"a", "b", "c"});
        model.setRows(preview);
        selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        // Created after the first setRows, so it counts the later updates alone. A model reset
        // would clear the selection.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        preview = rowsNamed({"a", "b", "c"}, Status::unchanged());  // a new rule
        model.setRows(preview);
        QCOMPARE(selectedRows(selection), (QList<int>{1, 2}));
        QCOMPARE(model.index(1, 2).data().toString(), "no change");
        preview = rowsNamed({"a", "b", "c", "d", "e"});  // an add
        model.setRows(preview);
        QCOMPARE(selectedRows(selection), (QList<int>{1, 2}));
        QCOMPARE(model.index(4, 0).data().toString(), "e");
        // Going from five rows to two takes row 2 and its selection away, while row 1 stays
        // selected.
        preview = rowsNamed({"a", "b"});  // fewer rows drop only their own selection
        model.setRows(preview);
        QCOMPARE(selectedRows(selection), (QList<int>{1}));
        preview.clear();
        model.setRows(preview);
        QCOMPARE(model.rowCount(), 0);
        // Even emptying the list has to go through row removal and not through a reset.
        QCOMPARE(resets.count(), 0);
    }
};

HALVANE_TEST_CLASS(RenameRowsModelTests)
#include "RenameRowsModelTests.moc"
