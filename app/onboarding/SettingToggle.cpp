#include "app/onboarding/SettingToggle.hpp"

#include <QSignalBlocker>
#include <utility>

namespace parlo {

SettingToggle::SettingToggle(std::string_view label, UserDefaults& settings,
                             SettingsChanges& changes, std::string_view key, bool defaultValue,
                             std::function<void(bool)> onToggled, QWidget* parent)
    : QCheckBox(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())), parent),
      settings_(settings),
      key_(key),
      defaultValue_(defaultValue),
      onToggled_(std::move(onToggled)) {
    setObjectName(QString::fromStdString(key_));
    showStored();
    QObject::connect(this, &QCheckBox::toggled, this, [this](bool on) {
        settings_.set(key_, on);
        if (onToggled_) {
            onToggled_(on);
        }
    });
    QObject::connect(&changes, &SettingsChanges::changed, this, [this](const QString& changed) {
        if (changed.toStdString() == key_) {
            showStored();
        }
    });
}

void SettingToggle::showStored() {
    const QSignalBlocker blocker(this);
    setChecked(settings_.boolean(key_, defaultValue_));
}

}  // namespace parlo
