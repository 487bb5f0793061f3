#ifndef PARLO_TESTS_SUPPORT_DESKTOPLOCK_HPP
#define PARLO_TESTS_SUPPORT_DESKTOPLOCK_HPP

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>

#include "core/util/UniqueFd.hpp"

namespace parlo::test {

// One test at a time drives the shared desktop of scripts/test-session (keyboard focus, synthetic
// keys, the clipboard). Under ctest the resource lock "desktop" already runs such tests one at a
// time (tests/CMakeLists.txt gives it to the suites of every file that includes this header), so
// this lock never waits there; it serialises test executables started side by side by hand. The
// lock file sits in the session's own runtime folder.
class DesktopLock {
  public:
    DesktopLock() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::filesystem::path folder = runtime != nullptr ? runtime : "/tmp";
        const auto path = folder / "parlo-test-desktop.lock";
        fd_ = UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!fd_ || ::flock(fd_.get(), LOCK_EX) != 0) {
            throw std::runtime_error("cannot lock the test desktop");
        }
    }

  private:
    UniqueFd fd_;  // closing it releases the lock
};

}  // namespace parlo::test

#endif
