/*
 * Shows the rename preview as a flat, read-only table with the old name, the new name and the
 * status. New rows arrive as a whole set, and the model tells its views about the difference in
 * length and then about changed contents. Text, colours and fonts are worked out from the stored
 * rows each time a view asks.
 */
#include "Marrowfen/RenameRowsModel.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>

namespace Marrowfen {

using Case = MarrowfenKit::RenameRow::Status::Case;

RenameRowsModel::RenameRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void RenameRowsModel::setRows(std::vector<MarrowfenKit::RenameRow> rows) {
    const int before = static_cast<int>(rows_.size());
    const int after = static_cast<int>(rows.size());
    // Length changes are reported at the tail, whichever rows really differ. Going from 5 rows to
    // 3 removes rows 3 to 4 and then marks rows 0 to 2 as changed. The rows must be replaced
    // between the begin and end calls, or views would see a count that doesn't match the notice.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        rows_ = std::move(rows);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        rows_ = std::move(rows);
        endInsertRows();
    } else {
        rows_ = std::move(rows);
    }
    const int kept = std::min(before, after);
    // With no kept rows there is no valid last index to report, hence the check.
    if (kept > 0) emit dataChanged(index(0, 0), index(kept - 1, columnTotal - 1));
}

int RenameRowsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RenameRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnTotal; }

QString RenameRowsModel::statusText(const MarrowfenKit::RenameRow& row) {
    switch (row.status.statusCase()) {
        case Case::unchanged: return QStringLiteral("no change");
        case Case::ok: return QStringLiteral("ready");
        case Case::problem: return QString::fromStdString(row.status.text());
    }
    return {};
}

QVariant RenameRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const auto& row = rows_[static_cast<size_t>(index.row())];
    // This local name hides the column of the same name, so the column is written as
    // Column::status below.
    const Case status = row.status.statusCase();
    const QPalette palette = QApplication::palette();
    const QColor secondary = palette.color(QPalette::PlaceholderText);

    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case now: return QString::fromStdString(row.oldName());
                case newName: return QString::fromStdString(row.newName);
                case Column::status: return statusText(row);
            }
            return {};
        case Qt::ToolTipRole:
            if (index.column() == Column::status && status == Case::problem) return statusText(row);
            return {};
        case Qt::ForegroundRole:
            // The status column picks its own colour for ready and problem rows. Unchanged rows
            // are dimmed in all columns, and whatever is left returns an empty value, which gives
            // the view's default colour.
            if (index.column() == Column::status) {
                if (status == Case::ok) return QColor(0x28, 0xA7, 0x45);
                if (status == Case::problem) return QColor(0xE8, 0x7A, 0x00);
            }
            if (status == Case::unchanged) return secondary;
            return {};
        case Qt::FontRole: {
            QFont font = QApplication::font();
            if (index.column() == Column::status) {
                font.setPointSizeF(font.pointSizeF() * 0.85);
                return font;
            }
            // Only a new name that will really be applied stands out; unchanged and problem rows
            // keep the default font.
            if (index.column() == newName && status == Case::ok) {
                font.setWeight(QFont::DemiBold);
                return font;
            }
            return {};
        }
        default: return {};
    }
}

QVariant RenameRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case now: return QStringLiteral("Now");
        case newName: return QStringLiteral("New name");
        // The status column has an empty title. Returning nothing at all would let the view fall
        // back to its own label.
        default: return QString();
    }
}

}  // namespace Marrowfen
