/*
 * Assembles the tray application and runs it from start to end. run() claims the session's single
 * instance, or hands a repeated start over to the running one. build() then creates the main
 * queue, windows, desktop services, state and views in dependency order, and the Qt event loop
 * serves them until quit. Changes to state properties reach the tray and settings window through
 * StateSignals, and settings changes refresh the tray. shutdown() stops the dictation while a
 * nested event loop keeps serving GUI calls, then drains the thread pool, closes the queue and
 * destroys the parts.
 */
#include "app/ParloApplication.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QKeySequence>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <algorithm>
#include <thread>

#include "app/QtPasteboard.hpp"
#include "app/edit/EditWindowDialog.hpp"
#include "app/hud/RewritePanelWindow.hpp"
#include "app/permissions/PermissionsView.hpp"
#include "app/settings/AboutTab.hpp"
#include "app/settings/GeneralTab.hpp"
#include "app/settings/HelpTab.hpp"
#include "app/settings/HistoryTab.hpp"
#include "app/settings/MicrophonePicker.hpp"
#include "app/settings/PersonalizationTab.hpp"
#include "app/settings/PrivacyTab.hpp"
#include "app/settings/ShapesTab.hpp"
#include "app/settings/SpeechTab.hpp"
#include "app/settings/StatsTab.hpp"
#include "app/settings/TranscribeTab.hpp"
#include "core/app/SpeechEngines.hpp"
#include "core/stt/SystemSTTEngine.hpp"
#include "core/update/AppVersion.hpp"
#include "core/update/BuildConfiguration.hpp"
#include "core/view/GeneralTabModel.hpp"
#include "platform/linux/DesktopPermissionChecks.hpp"
#include "platform/linux/DesktopServices.hpp"
#include "platform/linux/PulseServerQuery.hpp"
#include "platform/linux/SoundSettingsLauncher.hpp"
#include "platform/linux/X11Display.hpp"
#include "platform/linux/XdgAutostartLoginItem.hpp"

namespace parlo {
namespace {

// The properties the tray shows; the level changes many times a second and is not among them.
bool trayShows(AppProperty property) {
    // Any property not listed here falls to the default and refreshes the tray.
    switch (property) {
        case AppProperty::level:
        case AppProperty::transcribeStatus:
        case AppProperty::transcribeResult:
        case AppProperty::transcribeFileName:
        case AppProperty::settingsTab:
        case AppProperty::storedRecords:
        case AppProperty::aiWarmedUp:
        case AppProperty::isDownloadingHUD:
            return false;
        default:
            return true;
    }
}

}  // namespace

// bus_ is built from busHandlers(), whose lambdas only capture this. The members they read
// (state_, actions_) stay null until build() makes them.
ParloApplication::ParloApplication(std::vector<std::string> arguments, XdgPaths paths,
                                   std::filesystem::path executable, std::ostream& err)
    : arguments_(std::move(arguments)),
      paths_(std::move(paths)),
      executable_(std::move(executable)),
      err_(err),
      bus_(busHandlers()) {}

// shutdown() returns at once when run() already shut down or build() never got as far as the
// state, so this call is harmless in both cases.
ParloApplication::~ParloApplication() {
    shutdown();
}

// Before the state exists, status answers an empty string and hotkeyActive and modelReady answer
// false.
BusInterface::Handlers ParloApplication::busHandlers() {
    // Calls come from the event loop, which runs only once the state exists; the checks cover a
    // call that a test makes earlier.
    return {
        .toggle =
            [this] {
                if (state_)
                    state_->perform(DictationGesture::shortcut);
            },
        .finish =
            [this] {
                if (state_)
                    state_->perform(DictationGesture::esc);
            },
        .reopen =
            [this] {
                if (actions_)
                    actions_->reopen();
            },
        .quit = [this] { quit(); },
        .status = [this] { return state_ ? state_->snapshot().status : std::string(); },
        .hotkeyActive = [this] { return state_ && state_->snapshot().hotkeyActive; },
        .modelReady = [this] { return state_ && state_->snapshot().modelReady; },
    };
}

int ParloApplication::run() {
    SingleInstance::Claim claim = SingleInstance::Claim::unreachable;
    QString busError;
    instance_ = SingleInstance::claim(bus_, claim, busError);
    // Another process holds the instance. This start asks it to take over and exits with 0 if it
    // answered or 1 if not, without building anything.
    if (claim == SingleInstance::Claim::taken) {
        if (!SingleInstance::handOver(busError)) {
            err_ << "parlo: Parlo is already running but does not answer: "
                 << busError.toStdString() << '\n';
            return 1;
        }
        return 0;
    }
    // A failed build has already written its reason to err_.
    if (!build()) {
        return 1;
    }
    // The message goes to the logger, which only exists once build() has succeeded; the
    // application runs without the bus.
    if (claim == SingleInstance::Claim::unreachable) {
        logger_->log("Parlo: no session bus (" + busError.toStdString() +
                     "); running without the remote control");
    }
    QApplication::exec();
    // Called while QApplication still exists; the destructor's later call then finds state_ null
    // and returns.
    shutdown();
    return 0;
}

bool ParloApplication::build() {
    QApplication::setQuitOnLastWindowClosed(false);  // the settings window is not the application
    // Made first: the indicator, the desktop services, the control and the rewrite panel all take
    // the queue.
    queue_ = std::make_shared<QtMainQueue>();

    // The settings are read at every paint; they are made below, after the window.
    indicatorWindow_ = std::make_unique<IndicatorWindow>([this] {
        // Until settings_ is set further down, the indicator is drawn fully opaque (1.0).
        return settings_ ? settings_->number(GeneralTabModel::hudOpacityKey, 1.0) : 1.0;
    });
    indicator_ = std::make_unique<IndicatorController>(*indicatorWindow_, *queue_);
    auto indicator = std::make_shared<RecordingIndicatorQueue>(*queue_, *indicator_);
    auto pasteboard = std::make_shared<QtPasteboard>();

    DesktopServices::Gui gui;
    gui.mainQueue = queue_;
    gui.indicator = indicator;
    gui.pasteboard = pasteboard;
    editWindow_ = std::make_shared<EditWindowDialog>(*pasteboard);
    gui.editWindow = editWindow_;
    AppServices services;
    // If this throws, state_ stays null, so shutdown() skips its work and the parts made so far
    // are destroyed with the object.
    try {
        services = DesktopServices::build(gui, paths_, executable_);
    } catch (const std::exception& error) {
        err_ << "parlo: cannot start: " << error.what() << '\n';
        return false;
    }
    settings_ = services.settings;
    logger_ = services.logger;
    loginItem_ = std::make_unique<XdgAutostartLoginItem>(
        paths_.configHome(), XdgPaths::configDirsFromEnvironment(),
        XdgAutostartLoginItem::runningExecutable(), *logger_);
    control_ = std::make_shared<QtApplicationControl>(*queue_, arguments_, executable_, *logger_);
    // The hooks are set after construction because they call back into this object.
    // isOnboardingOpen answers false until onboarding_ exists.
    control_->setHooks(
        {.quit = [this] { quit(); },
         .isOnboardingOpen = [this] { return onboarding_ && onboarding_->isOpen(); }});
    services.application = control_;
    const BuildConfiguration build = BuildConfiguration::fromBuild();
    // The updater holds references to the settings, clock, control and logger, which is why
    // shutdown() resets it before state_.
    updater_ = std::make_unique<UpdaterController>(
        std::make_unique<Updater>(Updater::Configuration{.feedURL = build.updateFeedURL,
                                                         .publicKey = build.updatePublicKey,
                                                         .buildVersion = build.buildVersion,
                                                         .executable = executable_},
                                  Updater::Services{.settings = *settings_,
                                                    .clock = *services.clock,
                                                    .application = *control_,
                                                    .logger = *logger_,
                                                    .transfer = {}}),
        AppVersion::current());
    rewritePanel_ = std::make_shared<RewritePanelWindow>(*queue_, [this] {
        return settings_ ? settings_->number(GeneralTabModel::hudOpacityKey, 1.0) : 1.0;
    });
    services.rewritePanel = rewritePanel_;
    // The services are moved into the state. From here on they are reached through
    // state_->services(), as addSettingsTabs does.
    state_ = std::make_unique<AppState>(std::move(services));

    signals_ = std::make_unique<StateSignals>(state_->properties(), *queue_);
    settingsChanges_ = std::make_unique<SettingsChanges>(*settings_);
    // The tray's actions get this object as their navigation, so menu commands end in
    // presentSettings(), checkForUpdates() or quit().
    actions_ = std::make_unique<TrayMenuActions>(*state_, *settings_, *this);
    // A tab chosen in the window goes into the state, not straight to the window. onStateChanged()
    // then presents it once the property change arrives.
    settingsWindow_ = std::make_unique<SettingsWindow>([this](SettingsTab tab) {
        state_->properties().modify([&](AppStateEdit& edit) { edit.setSettingsTab(tab); });
    });
    // The tabs need signals_, settingsChanges_, loginItem_ and updater_, so this call must stay
    // after all of them are made.
    addSettingsTabs(*pasteboard);
    // The tray pulls fresh inputs through menuInputs() at each refresh rather than holding a copy.
    tray_ =
        std::make_unique<TrayView>([this] { return menuInputs(); },
                                   [this](const MenuCommand& command) { actions_->run(command); });
    // Each connection uses the sender as its context object, so the slot goes away when that
    // sender is reset in shutdown().
    QObject::connect(
        signals_.get(), &StateSignals::changed, signals_.get(),
        [this](const std::set<AppProperty>& properties) { onStateChanged(properties); });
    // The menu shows settings too (the engine), which the settings window or another process
    // may change.
    QObject::connect(settingsChanges_.get(), &SettingsChanges::changed, settingsChanges_.get(),
                     [this] { tray_->refresh(); });
    quitSignals_ = std::make_unique<QuitSignals>([this] { quit(); });

    onboarding_ = std::make_unique<OnboardingWindowController>(
        OnboardingWizard::Services{
            .settings = *settings_,
            .changes = *settingsChanges_,
            .loginItem = *loginItem_,
            .listMicrophones = [] { return PulseServerQuery::listInputDevices(); },
            .permissionsView =
                [this](QWidget* parent) {
                    return makePermissionsView(PermissionsView::Variant::onboarding, parent);
                }},
        *control_);

    tray_->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        logger_->log(
            "Parlo: no system tray on this desktop; the shortcut and `parlo toggle` still work");
    }
    // The launch, once the event loop runs: on a first run the wizard comes first, and the
    // dictation starts when it goes without a restart (skipped or closed); else at once.
    queue_->post([this] {
        // The finish hook is set before showIfNeeded(), so a wizard that ends starts the state.
        // When no wizard is needed, the state starts right away.
        onboarding_->setOnFinished([this] { state_->start(); });
        if (!onboarding_->showIfNeeded()) {
            state_->start();
        }
    });
    // Posted after the launch task, and posted tasks run in order, so update checks begin after
    // the dictation's launch.
    queue_->post([this] { updater_->startAutomaticChecks(); });
    return true;
}

// Each tab is created with new and handed to the window to hold. The microphone picker is passed
// into the general tab.
void ParloApplication::addSettingsTabs(Pasteboard& pasteboard) {
    SettingsWindow& window = *settingsWindow_;
    // Kept as a member because the Shapes and History tabs hold it by reference.
    applicationNames_ =
        std::make_unique<ApplicationNames>(ApplicationNames::foldersFromEnvironment());
    UserDefaults& settings = *settings_;
    const AppServices& services = state_->services();
    auto* microphones = new MicrophonePicker(settings, *settingsChanges_,
                                             [] { return PulseServerQuery::listInputDevices(); });
    window.addTab(SettingsTab::general, new GeneralTab(settings, *settingsChanges_, *loginItem_,
                                                       services.shortcutGrab, microphones));
    window.addTab(SettingsTab::permissions,
                  makePermissionsView(PermissionsView::Variant::settings));
    // The installed-model check is a lambda, so it reads the model path from the settings each
    // time it is called, not once here.
    window.addTab(SettingsTab::stt, new SpeechTab(settings, *settingsChanges_, pasteboard,
                                                  {[&settings] {
                                                       return SystemSTTEngine::isModelInstalled(
                                                           SystemSTTEngine::modelPath(settings));
                                                   },
                                                   services.aiUnavailableReason}));
    window.addTab(SettingsTab::shapes,
                  new ShapesTab(settings, *settingsChanges_, *applicationNames_));
    window.addTab(SettingsTab::personalization, new PersonalizationTab(*services.personalization));
    window.addTab(SettingsTab::history, new HistoryTab(*state_, settings, *settingsChanges_,
                                                       pasteboard, *signals_, *applicationNames_));
    window.addTab(SettingsTab::stats, new StatsTab(*state_, *signals_, *settingsChanges_));
    window.addTab(SettingsTab::transcribe,
                  new TranscribeTab(*state_, settings, *settingsChanges_, pasteboard, *signals_));
    window.addTab(SettingsTab::privacy, new PrivacyTab(*state_, *signals_));
    window.addTab(SettingsTab::help, new HelpTab);
    // canCheck is read once, here, when the tab is built.
    window.addTab(SettingsTab::about, new AboutTab(settings, *settingsChanges_,
                                                   {.canCheck = updater_->canCheckForUpdates(),
                                                    .check = [this] { checkForUpdates(); }}));
    // The menu's key shortcuts, where the application has the keyboard: in its window.
    auto* quitKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), &window);
    QObject::connect(quitKey, &QShortcut::activated, &window, [this] { quit(); });
}

// Each call builds fresh permission checks from the current settings and X display name. Tabs get
// no parent; the onboarding step passes its own.
PermissionsView* ParloApplication::makePermissionsView(PermissionsView::Variant variant,
                                                       QWidget* parent) {
    return new PermissionsView(
        DesktopPermissionChecks::make(*settings_, X11Display::nameFromEnvironment()),
        SoundSettingsLauncher::fromEnvironment(), variant, parent);
}

// updater_ is null-checked but state_ and settings_ are not, so this must only run after build().
TrayMenu::Inputs ParloApplication::menuInputs() const {
    TrayMenu::Inputs inputs;
    inputs.values = state_->snapshot();
    inputs.whisperSelected = SpeechEngines::selectsWhisper(*settings_);
    inputs.canCheckForUpdates = updater_ && updater_->canCheckForUpdates();
    return inputs;
}

// Refreshes the tray only when a change it shows is included. For example, {level,
// transcribeStatus} leaves the tray alone, while any set holding a property outside the list
// refreshes it.
void ParloApplication::onStateChanged(const std::set<AppProperty>& properties) {
    if (std::any_of(properties.begin(), properties.end(), trayShows)) {
        tray_->refresh();
    }
    // A tab change only moves a window that is already visible; a hidden settings window is not
    // opened by it.
    if (properties.contains(AppProperty::settingsTab) && settingsWindow_->isVisible()) {
        presentSettings();
    }
}

void ParloApplication::presentSettings() {
    settingsWindow_->present(state_->snapshot().settingsTab);
}

void ParloApplication::showOnboarding() {
    onboarding_->present();
}

void ParloApplication::checkForUpdates() {
    updater_->checkForUpdates();
}

// Only ends the event loop; run() then performs the teardown through shutdown().
void ParloApplication::quit() {
    QApplication::quit();
}

void ParloApplication::shutdown() {
    // A second call, or a call after a failed build, finds state_ null and does nothing.
    if (!state_) {
        return;
    }
    tray_->hide();
    indicatorWindow_->hide();
    rewritePanel_->dismiss();
    editWindow_->hide();
    settingsWindow_->hide();
    onboarding_.reset();  // gone before the state stops: its end would start the state
    quitSignals_.reset();
    // The dictation loop may be waiting for the clipboard, which this thread serves.
    QEventLoop loop;
    // stop() runs on another thread while loop.exec() keeps serving GUI-thread work. The quit is
    // queued, so a stopper that finishes before exec() starts still ends the loop once it runs.
    std::thread stopper([&] {
        state_->stop();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    stopper.join();

    QThreadPool::globalInstance()->waitForDone();  // settings checks use the services
    queue_->close();                               // nothing posted from now on runs
    // Destroyed in dependency order. The views referencing the state, signals and settings changes
    // go first, then the state, then the windows its services use. The indicator controller goes
    // before the window it references, and instance_ goes last.
    tray_.reset();
    settingsWindow_.reset();
    updater_.reset();  // uses the state's clock
    actions_.reset();
    settingsChanges_.reset();
    signals_.reset();
    state_.reset();
    rewritePanel_.reset();
    editWindow_.reset();
    indicator_.reset();
    indicatorWindow_.reset();
    instance_.reset();
}

}  // namespace parlo
