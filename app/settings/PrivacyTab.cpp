/*
 * Shows what each dictation carries to the editor (glossary and snippet counts, the last shape)
 * and how many transcripts the tray history holds, with a button to clear that history. The counts
 * are read from the personalization store each time the tab is shown; the shape and history lines
 * come from a state snapshot on show and whenever the state signals a change to the last shape or
 * the history. Clearing empties the in-memory history, updates the caption at once, then clears
 * the stored history, logging any exception.
 */
#include "app/settings/PrivacyTab.hpp"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "app/settings/FormStyle.hpp"
#include "core/view/PrivacyTabModel.hpp"

namespace parlo {
namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// One line of the scope list: a small symbol, then the text (set later). `shipped` names the
// symbol Parlo carries for themes without `iconName`.
QLabel* addScopeLine(QVBoxLayout* layout, const QString& iconName, const QString& shipped) {
    // Returns the text label so the caller can fill it later from the model's wording.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* symbol = new QLabel;
    constexpr int symbolSize = 16;
    symbol->setFixedSize(symbolSize, symbolSize);
    // Themes such as Adwaita have only the symbolic variants of these names.
    const QIcon icon = QIcon::fromTheme(
        iconName, QIcon::fromTheme(iconName + "-symbolic",
                                   QIcon(QStringLiteral(":/icons/settings/") + shipped)));
    symbol->setPixmap(icon.pixmap(symbolSize, symbolSize));
    auto* text = new QLabel;
    text->setWordWrap(true);
    row->addWidget(symbol);
    row->addWidget(text, 1);
    layout->addLayout(row);
    return text;
}

}  // namespace

PrivacyTab::PrivacyTab(AppState& state, StateSignals& stateSignals, QWidget* parent)
    : QWidget(parent), state_(state) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    layout->addWidget(FormStyle::heading(QStringLiteral("Per-utterance scope")));
    layout->addWidget(
        new QLabel(QStringLiteral("Each dictation is sent to the editor along with:")));
    auto* scope = new QVBoxLayout;
    scope->setContentsMargins(12, 0, 0, 0);
    terms_ = addScopeLine(scope, QStringLiteral("accessories-dictionary"),
                          QStringLiteral("glossary.svg"));
    snippets_ = addScopeLine(scope, QStringLiteral("insert-text"), QStringLiteral("snippets.svg"));
    shape_ = addScopeLine(scope, QStringLiteral("view-paged"), QStringLiteral("shape.svg"));
    layout->addLayout(scope);

    layout->addSpacing(16);
    layout->addWidget(FormStyle::heading(QStringLiteral("Tray menu transcript history")));
    // Created empty; refreshFromState() supplies its text.
    historyCaption_ = FormStyle::caption(QString());
    layout->addWidget(historyCaption_);
    auto* clear = new QPushButton(QStringLiteral("Clear history now"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(clear);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    layout->addStretch(1);

    QObject::connect(clear, &QPushButton::clicked, this, [this] { clearHistory(); });
    QObject::connect(&stateSignals, &StateSignals::changed, this,
                     [this](const std::set<AppProperty>& changed) {
                         // Other property changes are ignored, so unrelated state updates leave
                         // both lines alone.
                         if (changed.contains(AppProperty::lastShape) ||
                             changed.contains(AppProperty::history)) {
                             refreshFromState();
                         }
                     });
}

void PrivacyTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Two small reads; the glossary and snippets may have changed in another tab since.
    refreshCounts();
    refreshFromState();
}

void PrivacyTab::refreshCounts() {
    const auto& store = state_.services().personalization;
    // Without a personalization store, a default Counts is used, so the term and snippet lines are
    // still set rather than left empty.
    const PrivacyTabModel::Counts counts =
        store ? PrivacyTabModel::read(*store) : PrivacyTabModel::Counts{};
    terms_->setText(qt(PrivacyTabModel::termsLine(counts.terms)));
    snippets_->setText(qt(PrivacyTabModel::snippetsLine(counts.snippets)));
}

void PrivacyTab::refreshFromState() {
    // One snapshot, so the shape line and the history caption describe the same state.
    const AppStateValues values = state_.snapshot();
    shape_->setText(qt(PrivacyTabModel::shapeLine(values.lastShape.name)));
    historyCaption_->setText(qt(PrivacyTabModel::historyCaption(values.history.size())));
}

void PrivacyTab::clearHistory() {
    state_.clearHistory();
    refreshFromState();  // at once, not when the state's signal comes round
    // A failure is only logged: this tab shows no store errors.
    try {
        // With no history store, only the in-memory history is cleared.
        if (const auto store = state_.historyStore()) {
            store->clearAll();
        }
    } catch (const std::exception& error) {
        // With no logger, the failure passes without a trace.
        if (const auto& logger = state_.services().logger) {
            logger->log("Clearing the stored history failed: " + std::string(error.what()));
        }
    }
}

}  // namespace parlo
