/*
 * Shows usage figures in a fixed set of group boxes built once from StatsTabModel's titles and
 * labels, after which only the values' text changes. reload takes a summary from the usage service
 * at the clock's current time, passes it through StatsTabModel::groups and writes each value into
 * values_ at the same group and figure indices used when building. It runs on construction, on
 * each show, and while the tab is visible after a history or lastOutput change or a change to the
 * stored usage key. reset asks first, through the injected function or a dialog, then resets the
 * counts and reloads.
 */
#include "app/settings/StatsTab.hpp"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/FormStyle.hpp"
#include "core/view/StatsTabModel.hpp"

namespace parlo {
namespace {

// Built from the explicit size, so a string_view without a terminating null converts correctly.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One figure: its value, large and bold, above its label. Returns the value's label.
QLabel* addFigure(QHBoxLayout* row, const QString& label, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // Created empty; reload sets its text.
    auto* value = new QLabel(parent);
    QFont font = value->font();
    // 1.7 times the inherited point size, e.g. 10 pt becomes 17 pt.
    font.setPointSizeF(font.pointSizeF() * 1.7);
    font.setBold(true);
    value->setFont(font);
    value->setAlignment(Qt::AlignHCenter);
    auto* caption = FormStyle::caption(label, parent);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setWordWrap(false);
    column->addWidget(value);
    column->addWidget(caption);
    // Stretch 1 on each column, so the figures of a group share its width evenly.
    row->addLayout(column, 1);
    return value;
}

}  // namespace

StatsTab::StatsTab(AppState& state, StateSignals& stateSignals, SettingsChanges& settingsChanges,
                   ConfirmReset confirmReset, QWidget* parent)
    : QWidget(parent), state_(state), confirmReset_(std::move(confirmReset)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(FormStyle::heading(qt(StatsTabModel::heading), this));
    layout->addWidget(FormStyle::caption(qt(StatsTabModel::note), this));
    layout->addSpacing(4);

    // The titles and labels do not change; only the values are set on each reading.
    const auto groups = StatsTabModel::groups(UsageSummary{});
    for (std::size_t g = 0; g < groups.size(); ++g) {
        auto* box = new QGroupBox(qt(groups[g].title), this);
        // Each box can be looked up by its title through its object name.
        box->setObjectName(qt(groups[g].title));
        auto* row = new QHBoxLayout(box);
        row->setSpacing(12);
        for (std::size_t f = 0; f < groups[g].figures.size(); ++f) {
            // Dividers go only between neighbouring figures, so n figures get n − 1 dividers.
            if (f > 0) {
                auto* divider = new QFrame(box);
                divider->setFrameShape(QFrame::VLine);
                divider->setFrameShadow(QFrame::Sunken);
                divider->setFixedHeight(34);
                row->addWidget(divider, 0, Qt::AlignVCenter);
            }
            values_[g][f] = addFigure(row, qt(groups[g].figures[f].label), box);
        }
        layout->addWidget(box);
    }

    layout->addSpacing(4);
    auto* resetButton = new QPushButton(qt(StatsTabModel::resetButton), this);
    resetButton->setObjectName(QStringLiteral("reset"));
    layout->addWidget(resetButton, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    connect(&stateSignals, &StateSignals::changed, this,
            [this](const std::set<AppProperty>& changed) {
                // Only while visible; a hidden tab catches up in showEvent instead.
                if (isVisible() && (changed.contains(AppProperty::history) ||
                                    changed.contains(AppProperty::lastOutput))) {
                    reload();
                }
            });
    // The counts of a dictation are stored a moment after it is delivered, and another Parlo
    // process may write them too; either way the stored value changes.
    connect(&settingsChanges, &SettingsChanges::changed, this, [this](const QString& key) {
        if (isVisible() && key == qt(UsageStatsStore::key)) {
            reload();
        }
    });
    reload();
}

void StatsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

void StatsTab::reload() {
    const AppServices& services = state_.services();
    // Without a usage service, the figures show the values of an empty summary.
    const UsageSummary summary =
        services.usage ? services.usage->summary(services.clock->now()) : UsageSummary{};
    const auto groups = StatsTabModel::groups(summary);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t f = 0; f < groups[g].figures.size(); ++f) {
            values_[g][f]->setText(qt(groups[g].figures[f].value));
        }
    }
}

void StatsTab::reset() {
    if (!askToReset()) {
        return;
    }
    // The counts are reset only when there is a usage service; the figures are reloaded in either
    // case.
    if (const auto& usage = state_.services().usage) {
        usage->reset();
    }
    reload();
}

bool StatsTab::askToReset() {
    if (confirmReset_) {
        // An injected function answers in place of the dialog.
        return confirmReset_();
    }
    QMessageBox box(QMessageBox::Warning, qt(StatsTabModel::resetTitle),
                    qt(StatsTabModel::resetMessage), QMessageBox::NoButton, this);
    QPushButton* confirm =
        box.addButton(qt(StatsTabModel::resetConfirm), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // Cancel is the default, so pressing Enter does not erase the counts.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Any way of closing other than the confirm button, Esc included, counts as no.
    return box.clickedButton() == confirm;
}

}  // namespace parlo
