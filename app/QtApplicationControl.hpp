#ifndef PARLO_APP_QTAPPLICATIONCONTROL_HPP
#define PARLO_APP_QTAPPLICATIONCONTROL_HPP

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/app/ApplicationControl.hpp"
#include "core/util/Logger.hpp"
#include "core/util/MainQueue.hpp"

namespace parlo {

// The application as a whole, for the core: restarting it and asking after its onboarding.
class QtApplicationControl final : public ApplicationControl {
  public:
    struct Hooks {
        std::function<void()> quit;              // GUI thread
        std::function<bool()> isOnboardingOpen;  // GUI thread
    };

    // `arguments` are this start's (without the program name): the new start gets the same.
    // `executable` is the parlo program (see ParloApplication).
    QtApplicationControl(MainQueue& queue, std::vector<std::string> arguments,
                         std::filesystem::path executable, Logger& logger)
        : queue_(queue),
          arguments_(std::move(arguments)),
          executable_(std::move(executable)),
          logger_(logger),
          guiThread_(std::this_thread::get_id()) {}

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Starts the waiting process, then quits; the new application starts once this one is gone.
    void restart() override;
    bool isOnboardingOpen() override;
    std::optional<std::filesystem::path> executablePath() override { return executable_; }

  private:
    MainQueue& queue_;
    std::vector<std::string> arguments_;
    std::filesystem::path executable_;
    Logger& logger_;
    Hooks hooks_;
    std::thread::id guiThread_;  // the one that made this object
};

}  // namespace parlo

#endif
