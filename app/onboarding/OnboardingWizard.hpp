#ifndef PARLO_APP_ONBOARDING_ONBOARDINGWIZARD_HPP
#define PARLO_APP_ONBOARDING_ONBOARDINGWIZARD_HPP

#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <map>

#include "app/onboarding/OnboardingDots.hpp"
#include "app/settings/MicrophonePicker.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "core/app/LoginItem.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/view/OnboardingWizardModel.hpp"

namespace parlo {

// The first-run wizard's window: a header with the progress dots, the current step and the
// navigation bar. Each control stores its setting as soon as it changes; the buttons only move
// between steps or report Skip and Finish to the owner. Return presses the step's default button.
class OnboardingWizard final : public QWidget {
  public:
    using Step = OnboardingWizardModel::Step;
    using Button = OnboardingWizardModel::Button;

    struct Services {
        UserDefaults& settings;
        SettingsChanges& changes;
        LoginItem& loginItem;
        MicrophonePicker::DeviceList listMicrophones;
        // Makes the permissions step's content, a child of the given parent.
        std::function<QWidget*(QWidget* parent)> permissionsView;
    };
    struct Handlers {
        std::function<void()> skip;    // "Skip setup"
        std::function<void()> finish;  // "Finish & Restart"
        std::function<void()> closed;  // the window was closed, by its close button or close()
    };

    static constexpr const char* title = "Welcome to Parlo";

    OnboardingWizard(Services services, Handlers handlers, QWidget* parent = nullptr);

    Step step() const { return step_; }
    void setStep(Step step);
    QPushButton& button(Button which) { return *buttons_.at(which); }
    const OnboardingDots& dots() const { return *dots_; }
    // The page shown for `which`.
    QWidget& page(Step which) { return *pages_.at(which); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* header();
    QWidget* navigationBar();
    void addPages(Services& services);
    void press(Button which);

    Handlers handlers_;
    Step step_ = Step::welcome;
    OnboardingDots* dots_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::map<Step, QWidget*> pages_;
    std::map<Button, QPushButton*> buttons_;
};

}  // namespace parlo

#endif
