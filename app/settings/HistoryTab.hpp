#ifndef PARLO_APP_SETTINGS_HISTORYTAB_HPP
#define PARLO_APP_SETTINGS_HISTORYTAB_HPP

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/StateSignals.hpp"
#include "app/settings/HistoryListModel.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "core/app/AppState.hpp"
#include "core/inject/Pasteboard.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/shape/ApplicationNames.hpp"

namespace parlo {

// The History tab: switches the encrypted history on and off, sets how long records are kept,
// and lists, searches, exports, rewrites and deletes them. Every store access (opening it with
// the keyring, searching, deleting) runs off the GUI thread; a list that arrives after a newer
// one was asked for is dropped. Store errors are never shown: a failed read is an empty list.
class HistoryTab final : public QWidget {
    Q_OBJECT

  public:
    // The export destination and the clear-all confirmation, replaceable so that tests can
    // answer them. An empty path means the user cancelled; empty functions mean the desktop's
    // own dialogs.
    struct Dialogs {
        std::function<QString(const QString& proposedName)> chooseExportPath;
        std::function<bool()> confirmClearAll;
    };

    // `applicationNames` names the applications of the rows; it is read from the background
    // and must outlive the thread pool's tasks, like the state.
    HistoryTab(AppState& state, UserDefaults& settings, SettingsChanges& settingsChanges,
               Pasteboard& pasteboard, StateSignals& stateSignals,
               const ApplicationNames& applicationNames, Dialogs dialogs = {},
               QWidget* parent = nullptr);

  signals:
    // The list (or its empty state) now shows the result of the latest reload.
    void listShown();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Loaded;

    void reflectEnabled();
    void reflectRetention();
    void applyEnabled(bool on);
    void chooseRetention(int index);
    // Shows the records matching the search; `change` runs on the store first (a delete, a
    // purge), its error ignored.
    void reload(std::function<void(HistoryStore&)> change = {});
    void showLoaded(Loaded loaded);
    void openContextMenu(const QPoint& position);
    void copy(const QString& text);
    void exportHistory();
    void clearAll();
    QString askForExportPath(const QString& proposedName);
    bool confirmClearAll();

    AppState& state_;
    UserDefaults& settings_;
    Pasteboard& pasteboard_;
    const ApplicationNames& applicationNames_;
    Dialogs dialogs_;
    const QLocale locale_;
    const QString datePattern_;
    std::uint64_t generation_ = 0;  // of the latest reload; older results are dropped
    bool exporting_ = false;

    // Owned by this widget through Qt's parent chain.
    QCheckBox* enabled_;
    QLabel* enabledCaption_;
    QWidget* content_;
    QComboBox* retention_;
    QLineEdit* search_;
    QLabel* count_;
    QPushButton* export_;
    QPushButton* clear_;
    QStackedWidget* stack_;
    QListView* list_;
    HistoryListModel* model_;
    QLabel* emptyTitle_;
    QLabel* emptyCaption_;
};

}  // namespace parlo

#endif
