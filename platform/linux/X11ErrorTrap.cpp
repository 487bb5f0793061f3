#include "platform/linux/X11ErrorTrap.hpp"

#include <map>
#include <mutex>

#include <X11/Xlib.h>

namespace parlo {

// The traps of the connections that have one. Xlib's handler gets no user data, only the
// connection, so the handler needs this one process-wide table to find where an error belongs.
class X11ErrorTrapRegistry {
  public:
    static X11ErrorTrapRegistry& instance() {
        static X11ErrorTrapRegistry registry;
        return registry;
    }

    void add(X11ErrorTrap& trap) {
        const std::lock_guard lock(mutex_);
        traps_[trap.display_] = &trap;
    }
    void remove(const X11ErrorTrap& trap) {
        const std::lock_guard lock(mutex_);
        traps_.erase(trap.display_);
    }
    void record(Display* display, int code) {
        const std::lock_guard lock(mutex_);
        if (const auto found = traps_.find(display); found != traps_.end()) {
            if (found->second->firstError_ == 0) {
                found->second->firstError_ = code;
            }
        }
    }
    int take(X11ErrorTrap& trap) {
        const std::lock_guard lock(mutex_);
        const int code = trap.firstError_;
        trap.firstError_ = 0;
        return code;
    }

  private:
    std::mutex mutex_;
    std::map<Display*, X11ErrorTrap*> traps_;
};

namespace {

int recordError(Display* display, XErrorEvent* error) {
    X11ErrorTrapRegistry::instance().record(display, error->error_code);
    return 0;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(_XDisplay* display) : display_(display) {
    X11ErrorTrapRegistry::instance().add(*this);
}

X11ErrorTrap::~X11ErrorTrap() {
    // Errors of requests still in flight belong to this trap, not to whoever comes next.
    XSync(display_, False);
    X11ErrorTrapRegistry::instance().remove(*this);
}

int X11ErrorTrap::sync() {
    XSync(display_, False);
    return X11ErrorTrapRegistry::instance().take(*this);
}

void X11ErrorTrap::installHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        XInitThreads();
        XSetErrorHandler(recordError);
    });
}

}  // namespace parlo
