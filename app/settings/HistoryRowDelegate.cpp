/*
 * Measures and paints History rows from the model's roles. layOut turns one index into an elided
 * caption, the wrapped polished lines and, when the model shows it, the wrapped raw lines, all at
 * the list's current width. sizeHint takes its height from that layout and paint draws the same
 * layout, so measuring and drawing stay in step. Nothing is cached: each call lays the texts out
 * again.
 */
#include "app/settings/HistoryRowDelegate.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include "app/settings/FormStyle.hpp"
#include "app/settings/HistoryListModel.hpp"
#include "core/view/HistoryTabModel.hpp"

namespace parlo {
namespace {

// All three distances are in pixels. The horizontal padding is applied on both sides of the text,
// and the vertical padding above and below the row.
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int blockGap = 3;

// `text` broken into at most `maxLines` lines of `width`; the last one ends in an ellipsis when
// text remains. Line feeds of the text break lines too.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
    QString flowing = text;
    // QTextLayout breaks lines at LineSeparator, so the text's own line feeds become forced
    // breaks.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    layout.beginLayout();
    QStringList lines;
    const QFontMetrics metrics(font);
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // When the line about to be made is the last one allowed, the rest of the text from that
        // point is joined with spaces and elided to the width. With maxLines 3, two lines are
        // taken as laid out and the third holds everything left. Text that fits comes back from
        // elidedText without an ellipsis.
        if (lines.size() == maxLines - 1) {
            QString rest = flowing.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << metrics.elidedText(rest.trimmed(), Qt::ElideRight, width);
            break;
        }
        // trimmed drops the spaces left at the wrap points.
        lines << flowing.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int textWidth(const QStyleOptionViewItem& option) {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Prefers the viewport's width, so rows fill the visible list whatever rect the view offers.
    // Otherwise the option's rect is used.
    const int width = view != nullptr ? view->viewport()->width() : option.rect.width();
    // Padding is taken off both sides, with a floor of 80. A 300-pixel viewport gives 276.
    return std::max(80, width - 2 * horizontalPadding);
}

struct RowTexts {
    QFont captionFont;
    QFont textFont;
    QString caption;
    QStringList polished;
    QStringList raw;

    int height() const {
        const QFontMetrics captionMetrics(captionFont);
        const QFontMetrics textMetrics(textFont);
        // The height must add up exactly as paint advances y. With a caption height of 14, a line
        // spacing of 17 and two polished lines, the height is 16 + 14 + 3 + 34 = 67.
        int height = 2 * verticalPadding + captionMetrics.height() + blockGap +
                     static_cast<int>(polished.size()) * textMetrics.lineSpacing();
        if (!raw.isEmpty()) {
            // Raw lines are drawn in the caption font, so they use its line spacing.
            height += blockGap + static_cast<int>(raw.size()) * captionMetrics.lineSpacing();
        }
        return height;
    }
};

RowTexts layOut(const QStyleOptionViewItem& option, const QModelIndex& index) {
    RowTexts texts;
    texts.textFont = option.font;
    texts.captionFont = FormStyle::captionFont(option.font);
    const int width = textWidth(option);
    texts.caption = QFontMetrics(texts.captionFont)
                        .elidedText(index.data(HistoryListModel::captionRole).toString(),
                                    Qt::ElideRight, width);
    texts.polished = wrappedLines(index.data(Qt::DisplayRole).toString(), texts.textFont, width,
                                  HistoryTabModel::polishedLines);
    const QString raw = index.data(HistoryListModel::shownRawRole).toString();
    // The shown-raw role is empty unless the row shows its raw text, so no raw block is laid out
    // otherwise.
    if (!raw.isEmpty()) {
        texts.raw = wrappedLines(raw, texts.captionFont, width, HistoryTabModel::rawLines);
    }
    return texts;
}

}  // namespace

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The width comes back to the viewport width, or 104 at the minimum.
    return {textWidth(option) + 2 * horizontalPadding, layOut(option, index).height()};
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem panel(option);
    initStyleOption(&panel, index);
    // The text is cleared so the style draws only the row's background and selection panel, and
    // the texts are drawn below.
    panel.text.clear();
    const QStyle* style = panel.widget != nullptr ? panel.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, panel.widget);

    const RowTexts texts = layOut(option, index);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // A selected row draws both colours in the highlighted-text colour. Otherwise the caption and
    // raw text use the placeholder colour.
    const QColor secondary = selected ? palette.color(QPalette::HighlightedText)
                                      : palette.color(QPalette::PlaceholderText);

    painter->save();
    const int left = option.rect.left() + horizontalPadding;
    int y = option.rect.top() + verticalPadding;
    const QFontMetrics captionMetrics(texts.captionFont);
    const QFontMetrics textMetrics(texts.textFont);

    painter->setFont(texts.captionFont);
    painter->setPen(secondary);
    // drawText takes a baseline, so ascent is added to the top of each line.
    painter->drawText(left, y + captionMetrics.ascent(), texts.caption);
    y += captionMetrics.height() + blockGap;

    painter->setFont(texts.textFont);
    painter->setPen(primary);
    for (const QString& line : texts.polished) {
        painter->drawText(left, y + textMetrics.ascent(), line);
        y += textMetrics.lineSpacing();
    }

    if (!texts.raw.isEmpty()) {
        y += blockGap;
        painter->setFont(texts.captionFont);
        painter->setPen(secondary);
        for (const QString& line : texts.raw) {
            painter->drawText(left, y + captionMetrics.ascent(), line);
            y += captionMetrics.lineSpacing();
        }
    }

    // A hairline between records.
    QColor rule = palette.color(QPalette::Mid);
    // The alpha softens the Mid colour on the rule drawn across the bottom pixel row, inset by the
    // padding.
    rule.setAlpha(90);
    painter->setPen(rule);
    painter->drawLine(option.rect.left() + horizontalPadding, option.rect.bottom(),
                      option.rect.right() - horizontalPadding, option.rect.bottom());
    // restore undoes the font and pen changes so the view's later painting is unaffected.
    painter->restore();
}

}  // namespace parlo
