#include "app/onboarding/OnboardingWizard.hpp"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/onboarding/EngineStep.hpp"
#include "app/onboarding/HistoryStep.hpp"
#include "app/onboarding/HotkeyStep.hpp"
#include "app/onboarding/MicrophoneStep.hpp"
#include "app/onboarding/PolishStep.hpp"
#include "app/onboarding/StartAtLoginStep.hpp"
#include "app/onboarding/StepScaffold.hpp"
#include "core/view/OnboardingStepContent.hpp"

namespace parlo {
namespace {

using Model = OnboardingWizardModel;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString buttonName(Model::Button button) {
    switch (button) {
        case Model::Button::back:
            return QStringLiteral("back");
        case Model::Button::skip:
            return QStringLiteral("skip");
        case Model::Button::next:
            return QStringLiteral("next");
        case Model::Button::finish:
            return QStringLiteral("finish");
    }
    return {};
}

}  // namespace

OnboardingWizard::OnboardingWizard(Services services, Handlers handlers, QWidget* parent)
    : QWidget(parent), handlers_(std::move(handlers)) {
    setWindowTitle(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header());
    layout->addWidget(divider(this));
    auto* content = new QWidget(this);
    auto* padding = new QVBoxLayout(content);
    padding->setContentsMargins(24, 24, 24, 24);
    stack_ = new QStackedWidget(content);
    padding->addWidget(stack_);
    layout->addWidget(content, 1);
    layout->addWidget(divider(this));
    layout->addWidget(navigationBar());
    addPages(services);
    setStep(Step::welcome);
}

QWidget* OnboardingWizard::header() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 12);
    auto* name = new QLabel(QStringLiteral("Parlo"), bar);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    row->addWidget(name);
    row->addStretch(1);
    dots_ = new OnboardingDots(bar);
    row->addWidget(dots_);
    return bar;
}

QWidget* OnboardingWizard::navigationBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 12);
    for (const Button which : {Button::back, Button::skip, Button::next, Button::finish}) {
        const auto label = Model::label(which);
        // "&&" shows the ampersand of "Finish & Restart" rather than making a mnemonic.
        auto* button =
            new QPushButton(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))
                                .replace(QLatin1Char('&'), QStringLiteral("&&")),
                            bar);
        button->setObjectName(buttonName(which));
        // As in a dialog: Return presses the focused button, else the default one.
        button->setAutoDefault(true);
        QObject::connect(button, &QPushButton::clicked, this, [this, which] { press(which); });
        buttons_[which] = button;
        row->addWidget(button);
        if (which == Button::back) {
            row->addStretch(1);
        }
    }
    return bar;
}

void OnboardingWizard::addPages(Services& services) {
    for (const Step step : Model::allSteps) {
        QWidget* page = nullptr;
        switch (step) {
            case Step::hotkey:
                page = new HotkeyStep(services.settings, services.changes, stack_);
                break;
            case Step::engine:
                page = new EngineStep(services.settings, services.changes, stack_);
                break;
            case Step::aiPolish:
                page = new PolishStep(services.settings, services.changes, stack_);
                break;
            case Step::startAtLogin:
                page = new StartAtLoginStep(services.settings, services.changes, services.loginItem,
                                            stack_);
                break;
            case Step::permissions:
                page = services.permissionsView ? services.permissionsView(stack_)
                                                : new QWidget(stack_);
                break;
            case Step::microphone:
                page = new MicrophoneStep(services.settings, services.changes,
                                          services.listMicrophones, stack_);
                break;
            case Step::history:
                page = new HistoryStep(services.settings, services.changes, stack_);
                break;
            default:
                // The steps that only explain something.
                page = new StepScaffold(*OnboardingStepContent::of(step), stack_);
                break;
        }
        page->setObjectName(QStringLiteral("step%1").arg(Model::rawValue(step)));
        pages_[step] = page;
        stack_->addWidget(page);
    }
}

void OnboardingWizard::setStep(Step step) {
    step_ = step;
    stack_->setCurrentWidget(pages_.at(step));
    dots_->setStep(step);
    const auto shown = Model::buttons(step);
    const Button defaultButton = Model::defaultButton(step);
    for (const auto& [which, button] : buttons_) {
        button->setVisible(std::find(shown.begin(), shown.end(), which) != shown.end());
        button->setDefault(which == defaultButton);
    }
    // The default button takes the focus, so Return goes on rather than into a control.
    buttons_.at(defaultButton)->setFocus();
}

void OnboardingWizard::press(Button which) {
    switch (which) {
        case Button::back:
            if (const auto previous = Model::previous(step_)) {
                setStep(*previous);
            }
            break;
        case Button::next:
            if (const auto next = Model::next(step_)) {
                setStep(*next);
            }
            break;
        case Button::skip:
            if (handlers_.skip) {
                handlers_.skip();
            }
            break;
        case Button::finish:
            if (handlers_.finish) {
                handlers_.finish();
            }
            break;
    }
}

void OnboardingWizard::keyPressEvent(QKeyEvent* event) {
    // Return that no control took (a switch, a choice, the wizard itself).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        press(Model::defaultButton(step_));
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingWizard::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (handlers_.closed) {
        handlers_.closed();
    }
}

}  // namespace parlo
