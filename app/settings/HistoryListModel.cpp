/*
 * Holds the History tab's rows as one flat list. setRows swaps in the whole list inside a model
 * reset, and data maps each role onto one field of a row.
 */
#include "app/settings/HistoryListModel.hpp"

namespace parlo {

void HistoryListModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for children, and list rows have none.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    // Bounds check first, because row() uses at() and would throw on a stale index.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& shown = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return shown.polished;
        case captionRole:
            return shown.caption;
        case shownRawRole:
            return shown.showsRaw ? shown.raw : QString();
        case rawRole:
            return shown.raw;
        case idRole:
            return shown.id;
        default:
            return {};
    }
}

}  // namespace parlo
