#pragma once
// The rows of a rename preview as a Qt table: the current name, the new name
// and the row's status. A new preview is taken in place (rows added or
// removed at the end, the rest changed), never by a reset, so that the
// table's selection survives a refresh: a row's id is its position, which a
// new rule, an add or a rename do not change. The rows are read where they
// are stored (the rename model's preview), not copied.

// moc of Qt 6.4 cannot parse the standard concepts header these pull in.
#ifndef Q_MOC_RUN
#include "MarrowfenKit/RenameEngine.h"
#endif

#include <QAbstractTableModel>
#include <QIcon>

#include <vector>

namespace Marrowfen {

class RenameRowsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { now = 0, newName = 1, status = 2 };
    static constexpr int columnTotal = 3;

    explicit RenameRowsModel(QObject* parent = nullptr);

    // Shows `rows`, which must stay where they are until the next call (or
    // until the model is gone); call again whenever they change.
    void setRows(const std::vector<MarrowfenKit::RenameRow>& rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The status column's text: "no change", "ready" or the problem.
    static QString statusText(const MarrowfenKit::RenameRow& row);

private:
    const std::vector<MarrowfenKit::RenameRow>* rows_ = nullptr;
    int count_ = 0;  // the rows shown, which the views know of
    QIcon readyIcon_;
    QIcon problemIcon_;
};

}  // namespace Marrowfen
