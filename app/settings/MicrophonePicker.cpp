/*
 * Builds the microphone row and keeps its combo box in step with both the stored setting and the
 * device list. The constructor fills the box from the stored value alone; each show lists devices
 * in a background task and refills the box when they arrive; a settings change to the key refills
 * it too. `filling_` marks every refill so that the index changes it causes are not written back
 * as the user's choice.
 */
#include "app/settings/MicrophonePicker.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <utility>

#include "app/Background.hpp"
#include "core/view/SpeechSettingsModel.hpp"

namespace parlo {

MicrophonePicker::MicrophonePicker(UserDefaults& settings, SettingsChanges& changes,
                                   DeviceList listDevices)
    : settings_(settings), listDevices_(std::move(listDevices)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Microphone")));
    row->addWidget(&box_, 1);
    setToolTip(
        QStringLiteral("Which input device Parlo records from. “System default” follows "
                       "your computer's current input."));
    fill();
    QObject::connect(&box_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing and re-adding items in fill() fires this signal; without the `filling_` guard a
        // refill would store whichever item became current. Index -1 comes from an emptied box.
        if (filling_ || index < 0) {
            return;
        }
        settings_.set(key, box_.itemData(index).toString().toStdString());
    });
    QObject::connect(&changes, &SettingsChanges::changed, this, [this](const QString& changed) {
        if (changed == QString::fromUtf8(key.data(), key.size())) {
            fill();
        }
    });
}

void MicrophonePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // listed() reports false from here until the list for this show arrives.
    listed_ = false;
    runInBackground(
        this, [list = listDevices_] { return list ? list() : std::vector<InputDevice>{}; },
        [this](std::vector<InputDevice> devices) {
            devices_ = std::move(devices);
            listed_ = true;
            fill();
        });
}

void MicrophonePicker::fill() {
    const std::string stored = settings_.string(key).value_or("");
    // The choices come from the model, given the devices and the stored value; the item whose
    // value equals the stored one becomes current, and if none does, the first item added after
    // the clear stays current.
    const auto choices = SpeechSettingsModel::microphones(devices_, stored);
    filling_ = true;
    box_.clear();
    for (const auto& choice : choices) {
        box_.addItem(QString::fromStdString(choice.label), QString::fromStdString(choice.value));
        if (choice.value == stored) {
            box_.setCurrentIndex(box_.count() - 1);
        }
    }
    filling_ = false;
}

}  // namespace parlo
