/*
 * Ties an Updater to the update window. check runs Updater::check in the background, and showCheck
 * presents either an offer or, when the user asked, an answer. Button choices come back through
 * choose, which installs, skips or dismisses. busy_ allows only one check or installation at a
 * time, and offered_ holds the result the window is offering, which install and skip act on.
 */
#include "app/update/UpdaterController.hpp"

#include <QMetaObject>
#include <chrono>

#include "app/Background.hpp"
#include "core/update/UpdateError.hpp"

namespace parlo {

UpdaterController::UpdaterController(std::unique_ptr<Updater> updater, std::string currentVersion)
    : updater_(std::move(updater)),
      currentVersion_(std::move(currentVersion)),
      window_(std::make_unique<UpdateWindow>(
          [this](UpdateWindowModel::Button button) { choose(button); })) {
    // The timer only asks every hour; whether a check is actually due is decided by the Updater.
    hourly_.setInterval(std::chrono::hours(1));
    QObject::connect(&hourly_, &QTimer::timeout, this, [this] { checkIfDue(); });
}

UpdaterController::~UpdaterController() = default;

void UpdaterController::startAutomaticChecks() {
    hourly_.start();
    checkIfDue();
}

void UpdaterController::checkForUpdates() {
    // While busy, a request from the user only brings an open window forward, without starting a
    // second check.
    if (busy_) {
        if (window_->isVisible()) {
            window_->raise();
            window_->activateWindow();
        }
        return;
    }
    check(true);
}

void UpdaterController::checkIfDue() {
    // An automatic check never replaces a window that is already open.
    if (!busy_ && !window_->isVisible() && updater_->isAutomaticCheckDue()) {
        check(false);
    }
}

void UpdaterController::check(bool asked) {
    // When checking is not possible nothing happens and busy_ stays false.
    if (!updater_->canCheckForUpdates()) {
        return;
    }
    busy_ = true;
    // The worker gets only the Updater. The completion handler, which touches busy_ and the
    // window, is the part that runs against this controller.
    Updater* updater = updater_.get();
    runInBackground(
        this, [updater] { return updater->check(); },
        [this, asked](UpdateCheckResult result) {
            busy_ = false;
            showCheck(result, asked);
        });
}

void UpdaterController::showCheck(const UpdateCheckResult& result, bool asked) {
    // An "available" outcome without an item falls through, so it shows the answer only when the
    // user asked.
    if (result.outcome == UpdateCheckResult::Outcome::available && result.item) {
        offered_ = result;
        window_->present(
            UpdateWindowModel::offer(*result.item, result.installation.kind, currentVersion_));
    } else if (asked) {
        // Clearing offered_ keeps a later skip or install from acting on an earlier offer.
        offered_.reset();
        window_->present(UpdateWindowModel::answer(result, currentVersion_));
    }
}

void UpdaterController::choose(UpdateWindowModel::Button button) {
    switch (button) {
        case UpdateWindowModel::Button::installAndRestart:
            install();
            // The window stays open to show the download.
            return;
        case UpdateWindowModel::Button::skip:
            if (offered_ && offered_->item) {
                updater_->skip(*offered_->item);
            }
            break;
        case UpdateWindowModel::Button::later:
        case UpdateWindowModel::Button::ok:
            break;
    }
    offered_.reset();
    window_->hide();
}

void UpdaterController::install() {
    // Ignores a second press, and a press when no item is on offer.
    if (busy_ || !offered_ || !offered_->item) {
        return;
    }
    busy_ = true;
    // The item is copied so the worker and progress reports keep it even after offered_ is reset.
    const AppcastItem item = *offered_->item;
    window_->present(UpdateWindowModel::downloading(item, currentVersion_, 0.0));
    Updater* updater = updater_.get();
    // Progress comes from the worker; each report is shown on the GUI thread (and dropped once
    // this controller is gone).
    const auto progress = [this, item](double fraction) {
        QMetaObject::invokeMethod(
            this,
            [this, item, fraction] {
                // Reports that arrive after the installation ended are dropped, so a late fraction
                // cannot overwrite the failure view.
                if (busy_) {
                    window_->present(
                        UpdateWindowModel::downloading(item, currentVersion_, fraction));
                }
            },
            Qt::QueuedConnection);
    };
    runInBackground(
        this,
        [updater, item, progress]() -> std::string {
            // The outcome is turned into text: empty means success. An UpdateError's message is
            // shown as it is, and any other exception is wrapped in a sentence.
            try {
                updater->installAndRestart(item, progress);
                return {};
            } catch (const UpdateError& error) {
                return error.what();
            } catch (const std::exception& error) {
                return std::string("Parlo could not install the update (") + error.what() + ").";
            }
        },
        [this, item](const std::string& problem) {
            busy_ = false;
            if (problem.empty()) {
                window_->hide();  // the application restarts into the new version
                return;
            }
            // On failure the window shows the problem for the same item.
            window_->present(UpdateWindowModel::installFailed(item, currentVersion_, problem));
        });
}

}  // namespace parlo
