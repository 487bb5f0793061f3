#ifndef PARLO_APP_RESTARTAFTEREXIT_HPP
#define PARLO_APP_RESTARTAFTEREXIT_HPP

#include <filesystem>
#include <optional>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace parlo {

// Restarting the application: a small process of the same executable waits until the running one
// has ended (and so released its bus name and key grabs), then becomes the new application. No
// shell is involved: the executable and the arguments are passed as they are.
class RestartAfterExit {
  public:
    static constexpr std::string_view option = "--restart-after";

    // Starts `executable` (this program) as the waiting process for `running`, in a session of
    // its own so that it outlives this one, to start again with `arguments`. Returns its process
    // id, or nullopt with `error` when it cannot be started.
    static std::optional<pid_t> spawn(const std::filesystem::path& executable, pid_t running,
                                      const std::vector<std::string>& arguments,
                                      std::string& error);

    // The waiting process: `arguments` are the process id, then the arguments of the new start.
    // Returns only when it cannot start the application (exit status).
    static int run(std::span<const std::string_view> arguments);
};

}  // namespace parlo

#endif
