#ifndef PARLO_APP_ONBOARDING_ONBOARDINGWINDOWCONTROLLER_HPP
#define PARLO_APP_ONBOARDING_ONBOARDINGWINDOWCONTROLLER_HPP

#include <functional>
#include <memory>

#include "app/onboarding/OnboardingWizard.hpp"
#include "core/app/ApplicationControl.hpp"

namespace parlo {

// Decides at launch whether the first-run wizard shows, and keeps its one window while it is
// open. "Skip setup" remembers the choice, closes the window and reports the wizard finished;
// closing the window reports it finished too, without remembering anything, so the wizard comes
// back at the next launch. "Finish & Restart" remembers that setup is done and restarts Parlo.
// GUI thread.
class OnboardingWindowController {
  public:
    OnboardingWindowController(OnboardingWizard::Services services,
                               ApplicationControl& application);
    ~OnboardingWindowController();
    OnboardingWindowController(const OnboardingWindowController&) = delete;
    OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

    // Shows the wizard unless the user finished or skipped it before; says whether it did.
    bool showIfNeeded();
    // Shows the wizard on its first step, or raises the open one where it is.
    void present();
    // Called when the wizard goes without a restart (skipped or closed): the application's
    // services start then.
    void setOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }
    bool isOpen() const { return window_ != nullptr; }
    // The open window, for tests; null when none is open.
    OnboardingWizard* window() const { return window_.get(); }

  private:
    void skip();
    void finish();
    void closed();

    OnboardingWizard::Services services_;
    ApplicationControl& application_;
    std::function<void()> onFinished_;
    std::unique_ptr<OnboardingWizard> window_;
};

}  // namespace parlo

#endif
