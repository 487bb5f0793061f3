#include "app/QtApplicationControl.hpp"

#include <future>

#include <unistd.h>

#include "app/RestartAfterExit.hpp"

namespace parlo {

void QtApplicationControl::restart() {
    queue_.post([this] {
        std::string error;
        const auto executable = executablePath();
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
