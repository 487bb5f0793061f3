#include "app/onboarding/OnboardingDots.hpp"

#include <QPainter>

namespace parlo {

OnboardingDots::OnboardingDots(QWidget* parent)
    : QWidget(parent), dots_(OnboardingWizardModel::dots(OnboardingWizardModel::Step::welcome)) {
    setObjectName(QStringLiteral("dots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnboardingDots::setStep(OnboardingWizardModel::Step step) {
    dots_ = OnboardingWizardModel::dots(step);
    update();
}

QColor OnboardingDots::colour(OnboardingWizardModel::Dot dot) const {
    if (dot == OnboardingWizardModel::Dot::accent) {
        return palette().color(QPalette::Highlight);
    }
    QColor faint = palette().color(QPalette::WindowText);
    faint.setAlphaF(0.3F);
    return faint;
}

QSize OnboardingDots::sizeHint() const {
    const int count = static_cast<int>(dots_.size());
    return {count * diameter + (count - 1) * spacing, diameter};
}

void OnboardingDots::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int top = (height() - diameter) / 2;
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        painter.setBrush(colour(dots_[i]));
        painter.drawEllipse(static_cast<int>(i) * (diameter + spacing), top, diameter, diameter);
    }
}

}  // namespace parlo
