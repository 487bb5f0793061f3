#include "app/settings/SettingsChanges.hpp"

#include <QMetaObject>
#include <filesystem>
#include <system_error>

namespace parlo {

SettingsChanges::SettingsChanges(UserDefaults& settings)
    : settings_(settings), observer_(settings_.addObserver([this](std::string_view key) {
          // Queued on this object: a change that arrives after it is gone is dropped.
          QMetaObject::invokeMethod(
              this, [this, key = QString::fromUtf8(key.data(), key.size())] { emit changed(key); },
              Qt::QueuedConnection);
      })) {
    // The file is replaced on every write (a rename), so its folder is watched too.
    std::error_code ignored;
    std::filesystem::create_directories(settings_.file().parent_path(), ignored);
    watcher_.addPath(QString::fromStdString(settings_.file().parent_path().string()));
    watchFile();
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchFile();
        settings_.reload();
    });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        watchFile();
        settings_.reload();
    });
}

SettingsChanges::~SettingsChanges() {
    settings_.removeObserver(observer_);
}

void SettingsChanges::watchFile() {
    const QString file = QString::fromStdString(settings_.file().string());
    if (!watcher_.files().contains(file) && std::filesystem::exists(settings_.file())) {
        watcher_.addPath(file);
    }
}

}  // namespace parlo
