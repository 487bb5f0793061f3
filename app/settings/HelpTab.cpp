/*
 * Builds a static help page from HelpContent: an enlarged title, then one heading per section,
 * each followed by a two-column grid with a bullet dot on the left and wrapped, mouse-selectable
 * text on the right. Everything is laid out once in the constructor and never changes afterwards.
 */
#include "app/settings/HelpTab.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "app/settings/FormStyle.hpp"
#include "core/view/HelpContent.hpp"

namespace parlo {
namespace {

// Passes the length explicitly, so the view need not end in a NUL and may cut a longer string.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

HelpTab::HelpTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);

    auto* title = FormStyle::heading(qt(HelpContent::title));
    QFont titleFont = title->font();
    // The title is 1.3 times the heading size. A 10-point heading becomes 13 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    layout->addWidget(title);

    for (const HelpContent::Section& section : HelpContent::sections()) {
        layout->addSpacing(8);
        layout->addWidget(FormStyle::heading(qt(section.heading)));
        auto* bullets = new QGridLayout;
        bullets->setContentsMargins(4, 0, 0, 0);
        bullets->setHorizontalSpacing(8);
        bullets->setVerticalSpacing(4);
        // Only the text column stretches, so the dot column stays narrow and the text wraps in the
        // remaining width.
        bullets->setColumnStretch(1, 1);
        int row = 0;
        for (const std::string& line : section.bullets) {
            auto* dot = new QLabel(QStringLiteral("•"));
            dot->setForegroundRole(QPalette::PlaceholderText);
            auto* text = new QLabel(qt(line));
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // AlignTop keeps the dot beside the first line of a bullet that wraps.
            bullets->addWidget(dot, row, 0, Qt::AlignTop);
            bullets->addWidget(text, row, 1);
            ++row;
        }
        layout->addLayout(bullets);
    }
    // Pushes the sections to the top when the tab is taller than its text.
    layout->addStretch(1);
}

}  // namespace parlo
