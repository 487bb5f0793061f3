#ifndef PARLO_APP_ONBOARDING_STEPSCAFFOLD_HPP
#define PARLO_APP_ONBOARDING_STEPSCAFFOLD_HPP

#include <QVBoxLayout>
#include <QWidget>

#include "core/view/OnboardingStepContent.hpp"

namespace parlo {

// The layout every step but the permissions shares: a large symbol, the title, the subtitle,
// the step's labelled lines, then its controls (added by the step) and its closing note.
class StepScaffold final : public QWidget {
  public:
    explicit StepScaffold(const OnboardingStepContent& content, QWidget* parent = nullptr);

    // Adds a control below the lines and above the note.
    void addControl(QWidget* control);
    void addControl(QLayout* controls);

  private:
    QVBoxLayout* controls_ = nullptr;
};

}  // namespace parlo

#endif
