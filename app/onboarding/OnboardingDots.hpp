#ifndef PARLO_APP_ONBOARDING_ONBOARDINGDOTS_HPP
#define PARLO_APP_ONBOARDING_ONBOARDINGDOTS_HPP

#include <QWidget>

#include "core/view/OnboardingWizardModel.hpp"

namespace parlo {

// The wizard's progress: one small dot per step, in the accent colour up to the current step.
class OnboardingDots final : public QWidget {
  public:
    static constexpr int diameter = 7;
    static constexpr int spacing = 6;

    explicit OnboardingDots(QWidget* parent = nullptr);

    void setStep(OnboardingWizardModel::Step step);
    // The colour each dot is painted with, in order.
    QColor colour(OnboardingWizardModel::Dot dot) const;
    const std::array<OnboardingWizardModel::Dot, OnboardingWizardModel::allSteps.size()>& dots()
        const {
        return dots_;
    }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<OnboardingWizardModel::Dot, OnboardingWizardModel::allSteps.size()> dots_;
};

}  // namespace parlo

#endif
