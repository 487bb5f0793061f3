/*
 * Builds the About tab: the bundled icon, the name and the version at the top, then the update
 * button, the automatic-check box and a caption. Both update controls follow updates.canCheck. The
 * checkbox writes its key only on user clicks, and it is re-read from settings whenever
 * SettingsChanges reports that key, so it also follows writes made elsewhere.
 */
#include "app/settings/AboutTab.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/FormStyle.hpp"
#include "core/update/AppVersion.hpp"

namespace parlo {

AboutTab::AboutTab(UserDefaults& settings, SettingsChanges& changes, Updates updates,
                   QWidget* parent)
    : QWidget(parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(14);
    auto* icon = new QLabel;
    constexpr int iconSize = 56;
    icon->setFixedSize(iconSize, iconSize);
    // Drawn at the device pixel ratio so the icon stays sharp on scaled screens.
    icon->setPixmap(QIcon(QStringLiteral(":/icons/org.parlo.Parlo.svg"))
                        .pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    identity->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(QStringLiteral("Parlo"));
    QFont titleFont = name->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    name->setFont(titleFont);
    // The stretches above and below centre the name and version against the icon's height.
    names->addStretch(1);
    names->addWidget(name);
    names->addWidget(
        new QLabel(QStringLiteral("Version ") + QString::fromStdString(AppVersion::current())));
    names->addStretch(1);
    identity->addLayout(names, 1);
    layout->addLayout(identity);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto* checkNow = new QPushButton(QStringLiteral("Check for Updates…"));
    checkNow->setEnabled(updates.canCheck);
    // The callback is moved into the connection; an empty one makes the button do nothing.
    QObject::connect(checkNow, &QPushButton::clicked, this, [check = std::move(updates.check)] {
        if (check) {
            check();
        }
    });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(checkNow);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);

    automaticChecks_ = new QCheckBox(QStringLiteral("Automatically check for updates"));
    // The box is still filled from settings while disabled, so a stored choice shows greyed out.
    automaticChecks_->setEnabled(updates.canCheck);
    layout->addWidget(automaticChecks_);
    layout->addWidget(FormStyle::caption(
        updates.canCheck
            ? QStringLiteral("Parlo updates itself in place. Updates are downloaded from the "
                             "Parlo project's release feed and cryptographically verified on "
                             "this computer before installing.")
            : QStringLiteral("Updates come from your package manager.")));
    layout->addStretch(1);

    showStoredChoice();
    // `clicked` comes only from the user, so showing a stored value never writes it back.
    QObject::connect(automaticChecks_, &QCheckBox::clicked, this,
                     [this](bool on) { settings_.set(automaticChecksKey, on); });
    QObject::connect(&changes, &SettingsChanges::changed, this, [this](const QString& key) {
        // The key is a string_view, so its length is given explicitly; it is compared as Latin-1
        // text.
        if (key == QLatin1String(automaticChecksKey.data(),
                                 static_cast<qsizetype>(automaticChecksKey.size()))) {
            showStoredChoice();
        }
    });
}

void AboutTab::showStoredChoice() {
    automaticChecks_->setChecked(settings_.boolean(automaticChecksKey, false));
}

}  // namespace parlo
