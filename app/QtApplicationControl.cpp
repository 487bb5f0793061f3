#include "app/QtApplicationControl.hpp"

#include <filesystem>
#include <future>
#include <system_error>

#include <unistd.h>

#include "app/RestartAfterExit.hpp"

namespace parlo {
namespace {

// After an update replaced the installation, the running program's file is gone (the kernel
// names it "… (deleted)") and the new one stands at its path: the restart starts that one.
std::optional<std::filesystem::path> replacement() {
    constexpr std::string_view deleted = " (deleted)";
    std::error_code error;
    const std::string running = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || !running.ends_with(deleted)) {
        return std::nullopt;
    }
    std::filesystem::path fresh = running.substr(0, running.size() - deleted.size());
    return std::filesystem::is_regular_file(fresh, error) ? std::optional(fresh) : std::nullopt;
}

}  // namespace

void QtApplicationControl::restart() {
    queue_.post([this] {
        std::string error;
        auto executable = replacement();
        if (!executable) {
            executable = executablePath();
        }
        if (!executable || !RestartAfterExit::spawn(*executable, ::getpid(), arguments_, error)) {
            logger_.log("Parlo: restart failed: " + error);
            return;
        }
        if (hooks_.quit) {
            hooks_.quit();
        }
    });
}

bool QtApplicationControl::isOnboardingOpen() {
    if (!hooks_.isOnboardingOpen) {
        return false;
    }
    if (std::this_thread::get_id() == guiThread_) {
        return hooks_.isOnboardingOpen();
    }
    // Asked from the background monitors; the answer lives on the GUI thread.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> future = answer->get_future();
    queue_.post([this, answer] { answer->set_value(hooks_.isOnboardingOpen()); });
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        return false;
    }
    return future.get();
}

}  // namespace parlo
