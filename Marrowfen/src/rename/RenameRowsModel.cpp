/*
 * Presents the rows of a rename preview to a table view in three columns: the present name, the
 * new name and the status. setRows() takes the rows by address and tells the view what changed,
 * and data() then reads the names, icons, colours and fonts straight from them. The vector passed
 * in therefore has to live as long as the model may be read, and setRows() must be called again
 * when it is replaced.
 */
#include "Marrowfen/rename/RenameRowsModel.h"

#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"

#include <QColor>
#include <QFont>
#include <QIcon>

namespace Marrowfen {

using Case = MarrowfenKit::RenameRow::Status::Case;

RenameRowsModel::RenameRowsModel(QObject* parent)
    : QAbstractTableModel(parent),
      readyIcon_(Symbols::icon("checkmark.circle.fill", Style::colour(Style::Colour::green))),
      problemIcon_(Symbols::icon("exclamationmark.triangle.fill", Style::colour(Style::Colour::orange))) {}

// Changes the row count at the end only and never resets the model, so the view keeps its
// selection and scroll position. Going from 5 rows to 3 removes rows 3 and 4; going from 3 to 5
// inserts them. The pointer and the count change between the begin and end calls, as Qt requires.
void RenameRowsModel::setRows(const std::vector<MarrowfenKit::RenameRow>& rows) {
    const int before = count_;
    const int after = static_cast<int>(rows.size());
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        rows_ = &rows;
        count_ = after;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        rows_ = &rows;
        count_ = after;
        endInsertRows();
    } else {
        rows_ = &rows;
    }
    const int kept = std::min(before, after);
    // The rows that remain may hold other files now, so they are all reported as changed. With
    // none left there is no valid index to report.
    if (kept > 0) emit dataChanged(index(0, 0), index(kept - 1, columnTotal - 1));
}

int RenameRowsModel::rowCount(const QModelIndex& parent) const {
    // Only the root has rows. Answering 0 for a real cell keeps the table flat, without children.
    return parent.isValid() ? 0 : count_;
}

int RenameRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnTotal;
}

QString RenameRowsModel::statusText(const MarrowfenKit::RenameRow& row) {
    switch (row.status.statusCase()) {
    case Case::unchanged:
        return QStringLiteral("no change");
    case Case::ok:
        return QStringLiteral("ready");
    case Case::problem:
        return QString::fromStdString(row.status.text());
    }
    return {};
}

QVariant RenameRowsModel::data(const QModelIndex& index, int role) const {
    // The count last told to the view and the vector's real size can differ for a moment, when the
    // vector has changed and setRows() has not yet run, so the row is checked against both.
    if (!index.isValid() || rows_ == nullptr || index.row() >= count_ ||
        index.row() >= static_cast<int>(rows_->size())) {
        return {};
    }
    const auto& row = (*rows_)[static_cast<size_t>(index.row())];
    const Case status = row.status.statusCase();

    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case now:
            return QString::fromStdString(row.oldName());
        case newName:
            return QString::fromStdString(row.newName);
        // Column::status is written out because the local variable status hides the column's plain
        // name.
        case Column::status:
            return statusText(row);
        }
        return {};
    case Qt::ToolTipRole:
        // Only a problem gets a tooltip, since its text may be too long for the column.
        if (index.column() == Column::status && status == Case::problem) return statusText(row);
        return {};
    case Qt::DecorationRole:
        if (index.column() != Column::status || status == Case::unchanged) return {};
        return status == Case::ok ? readyIcon_ : problemIcon_;
    case Qt::ForegroundRole:
        if (index.column() == Column::status) {
            if (status == Case::ok) return Style::colour(Style::Colour::green);
            if (status == Case::problem) return Style::colour(Style::Colour::orange);
        }
        // A row that will not change is dimmed in all its columns, while the colours above touch
        // the status cell alone.
        if (status == Case::unchanged) return Style::colour(Style::Colour::secondary);
        return {};
    case Qt::FontRole:
        if (index.column() == Column::status) return Style::font(Style::TextStyle::caption);
        // The new name is set in bold only where the file will really be renamed.
        if (index.column() == newName && status == Case::ok) {
            return Style::withWeight(Style::font(Style::TextStyle::body), QFont::DemiBold);
        }
        return {};
    default:
        return {};
    }
}

QVariant RenameRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case now:
        return QStringLiteral("Now");
    case newName:
        return QStringLiteral("New name");
    default:
        // The status column has no heading; its icon and text speak for themselves.
        return QString();
    }
}

}  // namespace Marrowfen
