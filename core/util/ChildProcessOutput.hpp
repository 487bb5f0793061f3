#ifndef PARLO_CORE_UTIL_CHILDPROCESSOUTPUT_HPP
#define PARLO_CORE_UTIL_CHILDPROCESSOUTPUT_HPP

#include <chrono>
#include <filesystem>
#include <span>
#include <string>

namespace parlo {

// How a helper process ended and what it wrote on its standard error.
struct ChildProcessOutput {
    enum class Ending { exited, signalled, timedOut, notStarted };

    Ending ending = Ending::notStarted;
    int code = 0;  // the exit status, or the signal
    std::string standardError;

    // Starts `program` with `arguments` (no shell), nothing on its standard input and output,
    // and collects its standard error (the first MiB) until it ends or `deadline` passes; it is
    // then killed.
    static ChildProcessOutput run(const std::filesystem::path& program,
                                  std::span<const std::string> arguments,
                                  std::chrono::milliseconds deadline);
};

}  // namespace parlo

#endif
