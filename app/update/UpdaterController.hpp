#ifndef PARLO_APP_UPDATE_UPDATERCONTROLLER_HPP
#define PARLO_APP_UPDATE_UPDATERCONTROLLER_HPP

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "app/update/UpdateWindow.hpp"
#include "core/update/Updater.hpp"

namespace parlo {

// The updater in the application: runs the checks and the installation off the GUI thread, shows
// their outcome in the update window, and looks by itself once a day while the user lets it.
// Lives on the GUI thread.
class UpdaterController final : public QObject {
  public:
    // `currentVersion` is the version line of this Parlo, for the window's texts.
    UpdaterController(std::unique_ptr<Updater> updater, std::string currentVersion);
    ~UpdaterController() override;

    bool canCheckForUpdates() const { return updater_->canCheckForUpdates(); }
    // The user asked: the window always answers, also when nothing is newer.
    void checkForUpdates();
    // A check that shows the window only for a newer version, when one is due (see Updater).
    void checkIfDue();
    // Checks when due now and then every hour from now on.
    void startAutomaticChecks();

    UpdateWindow& window() { return *window_; }

  private:
    void check(bool asked);
    void showCheck(const UpdateCheckResult& result, bool asked);
    void choose(UpdateWindowModel::Button button);
    void install();

    std::unique_ptr<Updater> updater_;
    std::string currentVersion_;
    std::unique_ptr<UpdateWindow> window_;
    QTimer hourly_;
    bool busy_ = false;  // a check or an installation runs
    std::optional<UpdateCheckResult> offered_;
};

}  // namespace parlo

#endif
