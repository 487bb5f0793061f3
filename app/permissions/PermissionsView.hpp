#ifndef PARLO_APP_PERMISSIONS_PERMISSIONSVIEW_HPP
#define PARLO_APP_PERMISSIONS_PERMISSIONSVIEW_HPP

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <map>

#include "app/permissions/PermissionRow.hpp"
#include "core/permissions/PermissionChecks.hpp"
#include "core/permissions/PermissionsManager.hpp"
#include "core/view/PermissionsScreen.hpp"
#include "platform/linux/SoundSettingsLauncher.hpp"

namespace parlo {

// The permissions screen: what Parlo needs from the desktop, each with its status and what to do
// about it. It is the Permissions tab of the settings (the settings variant) and a step of the
// onboarding. While shown it reads the statuses every second, off the GUI thread, so a change
// made elsewhere (a microphone plugged in, the model package installed) shows within a second
// or so.
class PermissionsView final : public QWidget {
  public:
    using Variant = PermissionsScreen::Variant;

    // `checks` may block; whatever they capture must outlive Qt's thread pool's tasks.
    PermissionsView(PermissionChecks checks, SoundSettingsLauncher soundSettings, Variant variant,
                    QWidget* parent = nullptr);

    // For tests.
    const PermissionsManager& manager() const { return manager_; }
    PermissionRow& row(Permission permission) { return *rows_.at(permission); }
    QPushButton& refreshButton() { return *refresh_; }
    // How many reads have finished; each one that finds a change redraws the rows.
    int readsFinished() const { return readsFinished_; }
    bool isPolling() const { return timer_.isActive(); }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Starts a read unless one is under way; then one more follows it.
    void refresh();
    void apply(const PermissionStatuses& statuses);
    void redraw();
    void onButton(PermissionsScreen::Button button);

    const Variant variant_;
    const SoundSettingsLauncher soundSettings_;
    PermissionsManager manager_;
    bool changed_ = false;
    bool reading_ = false;
    bool readAgain_ = false;
    int readsFinished_ = 0;
    QTimer timer_;
    std::map<Permission, PermissionRow*> rows_;
    QPushButton* refresh_;
};

}  // namespace parlo

#endif
