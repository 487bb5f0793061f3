#ifndef PARLO_APP_SETTINGS_HISTORYROWDELEGATE_HPP
#define PARLO_APP_SETTINGS_HISTORYROWDELEGATE_HPP

#include <QStyledItemDelegate>

namespace parlo {

// Paints one record of the History tab: the caption line (date · application · shape), the
// polished text in at most three lines and, when it differs, the raw text in at most two lines
// in the secondary colour; text beyond the limit ends in an ellipsis. Rows are as tall as their
// texts at the list's width.
class HistoryRowDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace parlo

#endif
