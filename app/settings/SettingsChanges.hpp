#ifndef PARLO_APP_SETTINGS_SETTINGSCHANGES_HPP
#define PARLO_APP_SETTINGS_SETTINGSCHANGES_HPP

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include "core/settings/UserDefaults.hpp"

namespace parlo {

// Every change of a setting, as a signal on the GUI thread: the application's own (from any
// thread) and another process's (the settings file is watched), so that controls showing a
// setting follow it.
class SettingsChanges final : public QObject {
    Q_OBJECT

  public:
    explicit SettingsChanges(UserDefaults& settings);
    ~SettingsChanges() override;
    SettingsChanges(const SettingsChanges&) = delete;
    SettingsChanges& operator=(const SettingsChanges&) = delete;

  signals:
    void changed(const QString& key);

  private:
    void watchFile();

    UserDefaults& settings_;
    UserDefaults::ObserverId observer_;
    QFileSystemWatcher watcher_;
};

}  // namespace parlo

#endif
