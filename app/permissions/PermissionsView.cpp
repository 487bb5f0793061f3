/*
 * Keeps one PermissionRow per permission and refreshes them from statuses read in the background.
 * The rows are built with no statuses. Each refresh starts a read, and apply hands the result to
 * the manager, then redraws all rows when it is the first read or the manager has reported a
 * change. A one-second timer runs only between show and hide, and the refresh button takes the
 * same path.
 */
#include "app/permissions/PermissionsView.hpp"

#include <QVBoxLayout>
#include <utility>

#include "app/Background.hpp"
#include "app/settings/FormStyle.hpp"

namespace parlo {
namespace {

constexpr int pollMilliseconds = 1000;
constexpr int narrowestWidth = 480;

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PermissionsView::PermissionsView(PermissionChecks checks, SoundSettingsLauncher soundSettings,
                                 Variant variant, QWidget* parent)
    : QWidget(parent),
      variant_(variant),
      soundSettings_(std::move(soundSettings)),
      manager_(std::move(checks), [this](Permission) { changed_ = true; }) {
    setMinimumWidth(narrowestWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addWidget(FormStyle::caption(qt(PermissionsScreen::caption)));
    // No read has finished yet, so the rows start without statuses.
    for (const PermissionsScreen::Row& row : PermissionsScreen::rows(variant_, std::nullopt)) {
        auto* widget =
            new PermissionRow([this](PermissionsScreen::Button button) { onButton(button); });
        widget->setRow(row);
        rows_[row.permission] = widget;
        layout->addWidget(widget);
    }
    refresh_ = new QPushButton(qt(PermissionsScreen::refreshLabel));
    layout->addWidget(refresh_, 0, Qt::AlignLeft);
    layout->addStretch(1);

    timer_.setInterval(pollMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    QObject::connect(refresh_, &QPushButton::clicked, this, [this] { refresh(); });
}

void PermissionsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    timer_.start();
}

void PermissionsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A read already under way still finishes and is applied.
    timer_.stop();
}

void PermissionsView::refresh() {
    if (reading_) {
        // What the user just changed may have been missed by the read under way.
        readAgain_ = true;
        return;
    }
    reading_ = true;
    // The checks are copied into the task, so the background read never reaches into manager_.
    runInBackground(
        this, [checks = manager_.checks()] { return checks.read(); },
        [this](const PermissionStatuses& statuses) { apply(statuses); });
}

void PermissionsView::apply(const PermissionStatuses& statuses) {
    reading_ = false;
    const bool first = !manager_.hasRead();
    manager_.update(statuses);
    // The first read always redraws, replacing the rows built without statuses.
    if (first || changed_) {
        redraw();
    }
    changed_ = false;
    ++readsFinished_;
    // However many refreshes arrived during the read, one follow-up read covers them all; for
    // example, a timer tick and a click give a single extra read.
    if (readAgain_) {
        readAgain_ = false;
        refresh();
    }
}

void PermissionsView::redraw() {
    for (const PermissionsScreen::Row& row :
         PermissionsScreen::rows(variant_, manager_.statuses())) {
        // at() throws for a permission that was not among the rows built in the constructor.
        rows_.at(row.permission)->setRow(row);
    }
}

void PermissionsView::onButton(PermissionsScreen::Button button) {
    switch (button) {
        case PermissionsScreen::Button::openSoundSettings: {
            const SoundSettingsLauncher::Outcome outcome = soundSettings_.open();
            rows_.at(Permission::microphone)->setMessage(qt(outcome.message));
            // The user may change the microphone there; the timer picks that up.
            break;
        }
    }
}

}  // namespace parlo
