#include "app/onboarding/OnboardingWindowController.hpp"

#include <QGuiApplication>
#include <QScreen>

#include "core/view/OnboardingWizardModel.hpp"

namespace parlo {
namespace {

using Model = OnboardingWizardModel;

// Beside the screen's right edge, where it leaves the windows the user works in visible.
void place(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;  // the window system centres it
    }
    const QRect available = screen->availableGeometry();
    const ScreenPoint origin =
        Model::windowOrigin({available.x(), available.y(), available.width(), available.height()});
    window.move(origin.x, origin.y);
}

}  // namespace

OnboardingWindowController::OnboardingWindowController(OnboardingWizard::Services services,
                                                       ApplicationControl& application)
    : services_(std::move(services)), application_(application) {}

OnboardingWindowController::~OnboardingWindowController() = default;

bool OnboardingWindowController::showIfNeeded() {
    if (!Model::shouldShow(services_.settings)) {
        return false;
    }
    present();
    return true;
}

void OnboardingWindowController::present() {
    if (!window_) {
        window_ = std::make_unique<OnboardingWizard>(
            services_, OnboardingWizard::Handlers{.skip = [this] { skip(); },
                                                  .finish = [this] { finish(); },
                                                  .closed = [this] { closed(); }});
        // Titled and closable only, above the other windows while the user looks elsewhere.
        window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
        window_->setFixedSize(Model::windowSize.width, Model::windowSize.height);
        place(*window_);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void OnboardingWindowController::skip() {
    services_.settings.set(Model::optedOutKey, true);
    if (window_) {
        window_->close();  // closed() reports the end
    }
}

void OnboardingWindowController::finish() {
    // The new start finds setup done and starts the dictation at once.
    services_.settings.set(Model::completedKey, true);
    application_.restart();
}

void OnboardingWindowController::closed() {
    if (!window_) {
        return;
    }
    // The window is in its own close handling; it goes once that is over.
    window_.release()->deleteLater();
    if (onFinished_) {
        onFinished_();
    }
}

}  // namespace parlo
