/*
 * Builds the General settings tab and keeps it in step with stored settings. Each control writes
 * its own key when the user changes it, and refresh(key) copies one stored key back into its
 * control with signals blocked. refreshAll runs every key once at construction, and
 * SettingsChanges::changed runs refresh for each later write. After a shortcut change or refresh,
 * and on show, the tab asks shortcutGrab for a warning right away and then every 100 ms for 30
 * polls. Showing the tab also makes the stored launch-at-login value match the login item's real
 * state.
 */
#include "app/settings/GeneralTab.hpp"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "app/settings/FormStyle.hpp"
#include "core/activation/DictationShortcut.hpp"
#include "core/view/GeneralTabModel.hpp"

namespace parlo {
namespace {

using Model = GeneralTabModel;

// The monitor grabs within moments of a change; a few seconds of asking covers a busy machine.
constexpr int kGrabPollMilliseconds = 100;
// 30 polls of 100 ms give about three seconds of checking after each change.
constexpr int kGrabPolls = 30;

// The length is passed explicitly because a string_view need not be null-terminated.
QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString popupLabel(std::int64_t seconds) {
    return QString::fromStdString(Model::popupChoiceLabel(seconds));
}

// A group of rows that belong together (a control and its captions), set apart from the next.
QVBoxLayout* group(QVBoxLayout* form) {
    // Spacing of 4 inside a group, against 16 between groups in the form, keeps related rows
    // together.
    auto* rows = new QVBoxLayout;
    rows->setSpacing(4);
    form->addLayout(rows);
    return rows;
}

}  // namespace

GeneralTab::GeneralTab(UserDefaults& settings, SettingsChanges& changes, LoginItem& loginItem,
                       std::function<GrabOutcome()> shortcutGrab, QWidget* microphonePicker,
                       QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      shortcuts_(settings),
      loginItem_(loginItem),
      shortcutGrab_(std::move(shortcutGrab)) {
    // The form must exist before refreshAll, which writes into its widgets.
    buildForm(microphonePicker);
    refreshAll();
    // Every changed key is passed on; refresh ignores keys it does not show.
    QObject::connect(&changes, &SettingsChanges::changed, this,
                     [this](const QString& key) { refresh(key.toStdString()); });
    grabPoll_.setInterval(kGrabPollMilliseconds);
    QObject::connect(&grabPoll_, &QTimer::timeout, this, [this] {
        showShortcutWarning();
        // Counts down from kGrabPolls; watchShortcutGrab resets the count, so a new change
        // restarts a full window instead of extending the old one.
        if (--pollsLeft_ <= 0) {
            grabPoll_.stop();
        }
    });
}

void GeneralTab::buildForm(QWidget* microphonePicker) {
    auto* form = new QVBoxLayout(this);
    form->setSpacing(16);

    launchAtLogin_ = new QCheckBox(QStringLiteral("Launch at login"), this);
    launchAtLogin_->setObjectName(text(Model::launchAtLoginKey));
    launchAtLogin_->setToolTip(
        QStringLiteral("Start Parlo automatically at login. It runs in the system tray."));
    group(form)->addWidget(launchAtLogin_);
    // toggled also fires on a programmatic setChecked, which is why refresh blocks this box's
    // signals before setting it.
    QObject::connect(launchAtLogin_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.set(Model::launchAtLoginKey, on);
        loginItem_.setEnabled(on);
    });

    auto* shortcutRows = group(form);
    auto* shortcutRow = new QHBoxLayout;
    const QString shortcutHelp =
        QStringLiteral("Press to start dictation, Esc to finish, press again to cancel.");
    auto* shortcutLabel = new QLabel(QStringLiteral("Activation shortcut:"), this);
    shortcutLabel->setToolTip(shortcutHelp);
    // The first callback stores a recorded combination and the second clears the shortcut; both
    // then restart the grab check so the warning follows the new shortcut.
    recorder_ = new ShortcutRecorder(
        [this](const KeyCombination& combination) {
            shortcuts_.record(DictationShortcut::name, combination);
            watchShortcutGrab();
        },
        [this] {
            shortcuts_.clear(DictationShortcut::name);
            watchShortcutGrab();
        },
        this);
    recorder_->setObjectName(text(DictationShortcut::name));
    recorder_->setToolTip(shortcutHelp);
    shortcutLabel->setBuddy(recorder_);
    shortcutRow->addWidget(shortcutLabel);
    shortcutRow->addWidget(recorder_, 1);
    shortcutRows->addLayout(shortcutRow);

    // A widget rather than a layout, so the icon and the text hide together.
    shortcutWarning_ = new QWidget(this);
    shortcutWarning_->setObjectName(QStringLiteral("shortcutWarning"));
    auto* warningRow = new QHBoxLayout(shortcutWarning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    auto* warningIcon = new QLabel(shortcutWarning_);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    warningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
    warningIcon->setAlignment(Qt::AlignTop);
    shortcutWarningText_ = new QLabel(shortcutWarning_);
    shortcutWarningText_->setWordWrap(true);
    warningRow->addWidget(warningIcon);
    warningRow->addWidget(shortcutWarningText_, 1);
    // Stays hidden until showShortcutWarning finds a warning.
    shortcutWarning_->setVisible(false);
    shortcutRows->addWidget(shortcutWarning_);
    shortcutRows->addWidget(FormStyle::caption(
        QStringLiteral("Press your shortcut to start \u00b7 Esc to finish & insert \u00b7 press "
                       "again to cancel."),
        this));

    if (microphonePicker != nullptr) {
        // Optional; when given, the tab takes ownership and puts it in its own group.
        microphonePicker->setParent(this);
        group(form)->addWidget(microphonePicker);
    }

    auto* opacityRows = group(form);
    const QString opacityHelp =
        QStringLiteral("Opacity of the floating recording indicator shown while you dictate.");
    opacityLabel_ = new QLabel(this);
    opacityLabel_->setObjectName(QStringLiteral("hudOpacityLabel"));
    opacityLabel_->setToolTip(opacityHelp);
    opacity_ = new QSlider(Qt::Horizontal, this);
    opacity_->setObjectName(text(Model::hudOpacityKey));
    opacity_->setToolTip(opacityHelp);
    opacity_->setRange(0, Model::opacitySteps);
    // Page Up and Page Down move a tenth of the range, by integer division of opacitySteps.
    opacity_->setPageStep(Model::opacitySteps / 10);
    opacityRows->addWidget(opacityLabel_);
    opacityRows->addWidget(opacity_);
    // Writes on every step, so dragging stores each intermediate opacity; the label shows the
    // value that was stored.
    QObject::connect(opacity_, &QSlider::valueChanged, this, [this](int step) {
        const double opacity = Model::opacityAtStep(step);
        settings_.set(Model::hudOpacityKey, opacity);
        opacityLabel_->setText(QString::fromStdString(Model::opacityLabel(opacity)));
    });

    auto* polishRows = group(form);
    polish_ = new QCheckBox(QStringLiteral("Polish dictation with a local AI model"), this);
    polish_->setObjectName(text(Model::polishKey));
    polish_->setToolTip(
        QStringLiteral("On: clean filler/punctuation and apply the per-app shape (on-device). "
                       "Off: insert the raw transcript verbatim."));
    polishCaption_ = FormStyle::caption({}, this);
    polishCaption_->setObjectName(QStringLiteral("polishCaption"));
    polishRows->addWidget(polish_);
    polishRows->addWidget(polishCaption_);
    // The caption is also set in refresh, because the blocked signals there skip this lambda.
    QObject::connect(polish_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.set(Model::polishKey, on);
        polishCaption_->setText(QString::fromStdString(Model::polishCaption(on)));
    });

    auto* rewriteRows = group(form);
    offerRewrites_ = new QCheckBox(QStringLiteral("Offer rewrites after dictation"), this);
    offerRewrites_->setObjectName(text(Model::offerRewritesKey));
    offerRewrites_->setToolTip(
        QStringLiteral("After each dictation, show a popup with one-tap rewrite actions "
                       "(Shorter, More formal, \u2026). Requires a local AI model."));
    // Kept in its own widget so the whole duration row can be shown or hidden at once.
    popupRow_ = new QWidget(this);
    popupRow_->setObjectName(QStringLiteral("rewritePopupRow"));
    auto* popupLayout = new QHBoxLayout(popupRow_);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    const QString popupHelp =
        QStringLiteral("How long the rewrite popup stays on screen before auto-dismissing.");
    auto* popupLabelWidget = new QLabel(QStringLiteral("Popup stays for"), popupRow_);
    popupLabelWidget->setToolTip(popupHelp);
    popupSeconds_ = new QComboBox(popupRow_);
    popupSeconds_->setObjectName(text(Model::popupSecondsKey));
    popupSeconds_->setToolTip(popupHelp);
    // One item per choice, in the same order, so an item's index is also its index into
    // popupChoices.
    for (const std::int64_t seconds : Model::popupChoices) {
        popupSeconds_->addItem(popupLabel(seconds), QVariant::fromValue<qlonglong>(seconds));
    }
    popupLabelWidget->setBuddy(popupSeconds_);
    popupLayout->addWidget(popupLabelWidget);
    popupLayout->addWidget(popupSeconds_);
    popupLayout->addStretch(1);
    rewriteRows->addWidget(offerRewrites_);
    rewriteRows->addWidget(popupRow_);
    rewriteRows->addWidget(FormStyle::caption(
        QStringLiteral("Rewrites use a local AI model; the result is copied to your clipboard. "
                       "Also available from the system tray and the History tab."),
        this));
    QObject::connect(offerRewrites_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.set(Model::offerRewritesKey, on);
        // The duration row is shown only while rewrites are offered.
        popupRow_->setVisible(on);
    });
    QObject::connect(popupSeconds_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means there is no current item; nothing is stored for it.
        if (index >= 0) {
            settings_.set(Model::popupSecondsKey,
                          Model::popupChoices.at(static_cast<std::size_t>(index)));
        }
    });

    auto* editRows = group(form);
    editWindow_ = new QCheckBox(QStringLiteral("Open dictation in an edit window"), this);
    editWindow_->setObjectName(text(Model::editWindowKey));
    editWindow_->setToolTip(QStringLiteral(
        "When on, finishing a dictation opens it in an editable window instead of typing at your "
        "cursor \u2014 tweak the text, apply rewrites/reshapes in place, then copy. Replaces the "
        "rewrite popup while on."));
    editRows->addWidget(editWindow_);
    editRows->addWidget(FormStyle::caption(
        QStringLiteral("Your dictation opens in a window you can edit and rewrite, then copy to "
                       "the clipboard. (No cursor insertion in this mode.)"),
        this));
    QObject::connect(editWindow_, &QCheckBox::toggled, this,
                     [this](bool on) { settings_.set(Model::editWindowKey, on); });

    form->addStretch(1);
}

void GeneralTab::refresh(std::string_view key) {
    // Blocked signals keep a shown value from being written back: a slider step or a missing
    // popup choice would otherwise overwrite what another writer stored.
    if (key == Model::launchAtLoginKey) {
        // QSignalBlocker restores the signals when it leaves scope at the end of the branch.
        const QSignalBlocker blocker(launchAtLogin_);
        launchAtLogin_->setChecked(settings_.boolean(key));
    } else if (key == DictationShortcut::name) {
        // A shortcut stored by another writer also restarts the grab check.
        recorder_->display(shortcuts_.shortcut(key));
        watchShortcutGrab();
    } else if (key == Model::hudOpacityKey) {
        const double opacity = settings_.number(key, Model::defaultOpacity);
        const QSignalBlocker blocker(opacity_);
        opacity_->setValue(Model::opacityStep(opacity));
        opacityLabel_->setText(QString::fromStdString(Model::opacityLabel(opacity)));
    } else if (key == Model::polishKey) {
        const bool on = settings_.boolean(key, Model::defaultPolish);
        const QSignalBlocker blocker(polish_);
        polish_->setChecked(on);
        polishCaption_->setText(QString::fromStdString(Model::polishCaption(on)));
    } else if (key == Model::offerRewritesKey) {
        const bool on = settings_.boolean(key);
        const QSignalBlocker blocker(offerRewrites_);
        offerRewrites_->setChecked(on);
        popupRow_->setVisible(on);
    } else if (key == Model::popupSecondsKey) {
        const auto index =
            Model::popupChoiceIndex(settings_.integer(key, Model::defaultPopupSeconds));
        const QSignalBlocker blocker(popupSeconds_);
        // A stored duration that is not one of the choices leaves the box with no selection (-1)
        // rather than picking another choice.
        popupSeconds_->setCurrentIndex(index ? static_cast<int>(*index) : -1);
    } else if (key == Model::editWindowKey) {
        const QSignalBlocker blocker(editWindow_);
        editWindow_->setChecked(settings_.boolean(key));
    }
}

void GeneralTab::refreshAll() {
    // Must list every key that refresh handles, or that control stays unfilled until its key
    // changes.
    for (const std::string_view key :
         {Model::launchAtLoginKey, DictationShortcut::name, Model::hudOpacityKey, Model::polishKey,
          Model::offerRewritesKey, Model::popupSecondsKey, Model::editWindowKey}) {
        refresh(key);
    }
}

void GeneralTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The login item's real state wins over the stored value: a mismatch is written to settings,
    // not pushed to the login item.
    const bool registered = loginItem_.isEnabled();
    if (settings_.boolean(Model::launchAtLoginKey) != registered) {
        settings_.set(Model::launchAtLoginKey, registered);
    }
    // Refreshes with signals blocked, so the box shows the real state without calling setEnabled
    // again.
    refresh(Model::launchAtLoginKey);
    watchShortcutGrab();
}

void GeneralTab::watchShortcutGrab() {
    // Checks once immediately, then the timer polls for the rest of the window.
    showShortcutWarning();
    pollsLeft_ = kGrabPolls;
    grabPoll_.start();
}

void GeneralTab::showShortcutWarning() {
    const auto warning =
        shortcutGrab_ ? Model::shortcutWarning(shortcutGrab_()) : std::optional<std::string>();
    shortcutWarningText_->setText(warning ? QString::fromStdString(*warning) : QString());
    // With no warning, the text is cleared as well as hidden.
    shortcutWarning_->setVisible(warning.has_value());
}

}  // namespace parlo
