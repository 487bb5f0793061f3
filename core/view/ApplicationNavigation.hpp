#ifndef PARLO_CORE_VIEW_APPLICATIONNAVIGATION_HPP
#define PARLO_CORE_VIEW_APPLICATIONNAVIGATION_HPP

namespace parlo {

// The application's windows and its end, as the menu and the remote control reach them.
// Implemented by the application on the GUI thread.
class ApplicationNavigation {
  public:
    virtual ~ApplicationNavigation() = default;

    // Raises and focuses the settings window on the tab the state names.
    virtual void presentSettings() = 0;
    // Whether the first-run onboarding can be shown in this build.
    virtual bool hasOnboarding() const = 0;
    virtual void showOnboarding() = 0;
    virtual void checkForUpdates() = 0;
    virtual void quit() = 0;
};

}  // namespace parlo

#endif
