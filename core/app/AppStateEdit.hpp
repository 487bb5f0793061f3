/*
 * Collects, during one modify call, the list of changed properties that AppProperties then passes
 * to its observer. Most setters share the assign template, which compares with == before moving
 * the new value in; setStatus compares against the view directly, and noteRecordStored and
 * pushHistory note a change on every call. The edit refers to values it does not own and lives
 * only as long as the lock it runs under.
 */
#ifndef PARLO_CORE_APP_APPSTATEEDIT_HPP
#define PARLO_CORE_APP_APPSTATEEDIT_HPP

#include <string_view>
#include <utility>
#include <vector>

#include "core/app/AppProperty.hpp"
#include "core/app/AppStateValues.hpp"

namespace parlo {

// One change of the state's values, made under its lock. Each setter writes only a value that
// differs from the current one, and notes the property for the change notification.
class AppStateEdit {
  public:
    explicit AppStateEdit(AppStateValues& values) : values_(values) {}

    const AppStateValues& values() const { return values_; }

    void setStatus(std::string_view status) {
        if (values_.status != status) {
            // Comparing against the view first means an unchanged status costs no string copy.
            values_.status = std::string(status);
            changed_.push_back(AppProperty::status);
        }
    }
    void setLevel(float value) { assign(&AppStateValues::level, AppProperty::level, value); }
    // Puts the output in front of the recent list, keeping the newest `historyLimit`.
    void pushHistory(std::string output);
    void clearHistory() { assign(&AppStateValues::history, AppProperty::history, {}); }
    void setLastOutput(std::optional<std::string> value) {
        assign(&AppStateValues::lastOutput, AppProperty::lastOutput, std::move(value));
    }
    void setLastShape(OutputShape value) {
        assign(&AppStateValues::lastShape, AppProperty::lastShape, std::move(value));
    }
    void setOneShotShape(std::optional<OutputShape> value) {
        assign(&AppStateValues::oneShotShape, AppProperty::oneShotShape, std::move(value));
    }
    void setAvailableShapes(std::vector<OutputShape> value) {
        assign(&AppStateValues::availableShapes, AppProperty::availableShapes, std::move(value));
    }
    void setHotkeyActive(bool value) {
        assign(&AppStateValues::hotkeyActive, AppProperty::hotkeyActive, value);
    }
    void setMicDenied(bool value) {
        assign(&AppStateValues::micDenied, AppProperty::micDenied, value);
    }
    void setAccessibilityTrusted(bool value) {
        assign(&AppStateValues::accessibilityTrusted, AppProperty::accessibilityTrusted, value);
    }
    void setModelReady(bool value) {
        assign(&AppStateValues::modelReady, AppProperty::modelReady, value);
    }
    void setModelProgress(std::optional<double> value) {
        // An empty optional and a known progress compare unequal, so a switch between unknown and
        // known progress is noted, while setting the same number again is not.
        assign(&AppStateValues::modelProgress, AppProperty::modelProgress, value);
    }
    void setDownloadingHUD(bool value) {
        assign(&AppStateValues::isDownloadingHUD, AppProperty::isDownloadingHUD, value);
    }
    void setAiAvailable(bool value) {
        assign(&AppStateValues::aiAvailable, AppProperty::aiAvailable, value);
    }
    void setAiWarmedUp(bool value) {
        assign(&AppStateValues::aiWarmedUp, AppProperty::aiWarmedUp, value);
    }
    void setDictationShortcutSet(bool value) {
        assign(&AppStateValues::dictationShortcutSet, AppProperty::dictationShortcutSet, value);
    }
    void setTranscribeStatus(FileTranscribeStatus value) {
        assign(&AppStateValues::transcribeStatus, AppProperty::transcribeStatus, std::move(value));
    }
    void setTranscribeResult(std::string value) {
        assign(&AppStateValues::transcribeResult, AppProperty::transcribeResult, std::move(value));
    }
    void setTranscribeFileName(std::optional<std::string> value) {
        assign(&AppStateValues::transcribeFileName, AppProperty::transcribeFileName,
               std::move(value));
    }
    // Counts without comparing, so each call is noted; two calls in one edit list storedRecords
    // twice and the observer hears of it twice.
    void noteRecordStored() {
        ++values_.storedRecords;
        changed_.push_back(AppProperty::storedRecords);
    }
    void setSettingsTab(SettingsTab value) {
        assign(&AppStateValues::settingsTab, AppProperty::settingsTab, value);
    }

    // Entries follow the order of the setter calls, and a property set twice to different values
    // appears twice, e.g. setLevel(0.5F) then setLevel(0.7F) from 0 lists level twice.
    const std::vector<AppProperty>& changed() const { return changed_; }

  private:
    // T is deduced from the member pointer and must match the value's type, which each setter's
    // parameter supplies; the braced {} of clearHistory deduces nothing and takes T from the
    // field.
    template <typename T>
    void assign(T AppStateValues::*field, AppProperty property, T value) {
        // Written as !(a == b) so T needs only operator==; setting a field to its current value
        // leaves both the field and the change list untouched.
        if (!(values_.*field == value)) {
            values_.*field = std::move(value);
            changed_.push_back(property);
        }
    }

    // The values guarded by AppProperties' lock; every write through this edit happens while that
    // lock is held.
    AppStateValues& values_;
    std::vector<AppProperty> changed_;
};

}  // namespace parlo

#endif
