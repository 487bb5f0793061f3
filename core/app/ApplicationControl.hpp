#ifndef PARLO_CORE_APP_APPLICATIONCONTROL_HPP
#define PARLO_CORE_APP_APPLICATIONCONTROL_HPP

#include <filesystem>
#include <optional>

namespace parlo {

// What the state asks of the application as a whole. Implemented by the application; callable
// from any thread.
class ApplicationControl {
  public:
    virtual ~ApplicationControl() = default;

    // Starts this application afresh and ends the running process.
    virtual void restart() = 0;
    // Whether the first-run onboarding window is showing.
    virtual bool isOnboardingOpen() = 0;
    // This program's executable, for a probe in a fresh process; nullopt when unknown. By default
    // the kernel's link to the running executable, which still starts it after an update replaced
    // the file.
    virtual std::optional<std::filesystem::path> executablePath() { return "/proc/self/exe"; }
};

}  // namespace parlo

#endif
