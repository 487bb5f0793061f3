#ifndef PARLO_APP_SETTINGS_HISTORYLISTMODEL_HPP
#define PARLO_APP_SETTINGS_HISTORYLISTMODEL_HPP

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace parlo {

// The records the History tab shows, as rows ready to paint. The rows are made off the GUI
// thread; the model only takes them, so a list of thousands is swapped in at once.
class HistoryListModel final : public QAbstractListModel {
  public:
    struct Row {
        QString id;
        QString caption;
        QString polished;
        QString raw;
        bool showsRaw = false;
    };

    enum Role {
        captionRole = Qt::UserRole + 1,
        shownRawRole,  // the raw text when the row shows it, else empty
        rawRole,
        idRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<Row> rows);
    const Row& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::vector<Row> rows_;
};

}  // namespace parlo

#endif
