/*
 * Runs whisper_reference.py under the configured system Python with the caller's arguments and
 * waits for it, turning a failed start or a non-zero or abnormal exit into std::runtime_error.
 */
#include "tests/tools/ReferenceScript.hpp"

#include <stdexcept>

#include <spawn.h>
#include <sys/wait.h>

#include "tests/tools/WhisperToolPaths.hpp"

extern char** environ;

namespace parlo::test {

void ReferenceScript::run(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {std::string(kSystemPython),
                                    std::string(kWhisperToolsFolder) + "/whisper_reference.py"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + all[0]);
    }
    int status = 0;
    // Retries waitpid while it fails, such as when a signal interrupts it, until the child's
    // status is collected.
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the reference script failed");
    }
}

}  // namespace parlo::test
