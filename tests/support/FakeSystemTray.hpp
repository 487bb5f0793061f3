#ifndef PARLO_TESTS_SUPPORT_FAKESYSTEMTRAY_HPP
#define PARLO_TESTS_SUPPORT_FAKESYSTEMTRAY_HPP

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The Xlib headers tests use beside this one come in here too: they need the macros this header
// removes at its end, and a header included twice does not define them again.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"
#include "platform/linux/X11Display.hpp"
#include "platform/linux/X11ErrorTrap.hpp"

namespace parlo::test {

// A system tray for the X display of the tests, speaking the freedesktop system tray protocol
// (XEmbed docking) the way a panel does: it owns _NET_SYSTEM_TRAY_S<screen> with a small mapped
// window, announces itself on the root window, and embeds every icon that asks to dock. It runs
// on its own connection and thread, so the process under test, or this one, can be busy
// meanwhile. Throws when the display has no X server or already has a tray.
class FakeSystemTray {
  public:
    static constexpr int kIconSize = 22;

    struct Docking {
        Window window;
        // When this tray read the dock request: the moment the icon became visible to a panel.
        std::chrono::steady_clock::time_point requested;
    };

    FakeSystemTray() : display_(X11Display::open()) {
        Display* display = display_.get();
        if (display == nullptr) {
            throw std::runtime_error("no X display");
        }
        const int screen = DefaultScreen(display);
        const Window root = RootWindow(display, screen);
        selection_ = atom(("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str());
        opcode_ = atom("_NET_SYSTEM_TRAY_OPCODE");
        xembed_ = atom("_XEMBED");
        if (XGetSelectionOwner(display, selection_) != 0) {
            throw std::runtime_error("another system tray owns the display");
        }

        // A strip in the top right corner, clear of the windows tests open at the top left.
        const int width = kIconSize * 8;
        XSetWindowAttributes attributes{};
        attributes.event_mask = SubstructureNotifyMask;
        attributes.background_pixel = BlackPixel(display, screen);
        host_ = XCreateWindow(display, root, DisplayWidth(display, screen) - width, 0,
                              static_cast<unsigned>(width), kIconSize, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
        const long horizontal = 0;
        XChangeProperty(display, host_, atom("_NET_SYSTEM_TRAY_ORIENTATION"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&horizontal), 1);
        const long visual = static_cast<long>(XVisualIDFromVisual(DefaultVisual(display, screen)));
        XChangeProperty(display, host_, atom("_NET_SYSTEM_TRAY_VISUAL"), XA_VISUALID, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&visual), 1);
        XStoreName(display, host_, "Parlo test system tray");
        XMapWindow(display, host_);

        XSetSelectionOwner(display, selection_, host_, CurrentTime);
        if (XGetSelectionOwner(display, selection_) != host_) {
            XDestroyWindow(display, host_);
            throw std::runtime_error("cannot own the system tray selection");
        }
        sendClientMessage(
            root, atom("MANAGER"),
            {CurrentTime, static_cast<long>(selection_), static_cast<long>(host_), 0, 0},
            StructureNotifyMask);
        XFlush(display);

        std::array<int, 2> wake{};
        if (::pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            throw std::runtime_error("pipe failed");
        }
        wakeRead_ = UniqueFd(wake[0]);
        wakeWrite_ = UniqueFd(wake[1]);
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }

    ~FakeSystemTray() {
        thread_.request_stop();
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(wakeWrite_.get(), &byte, 1);
        thread_.join();
    }
    FakeSystemTray(const FakeSystemTray&) = delete;
    FakeSystemTray& operator=(const FakeSystemTray&) = delete;

    // The window that owns the tray selection and holds the icons.
    Window hostWindow() const { return host_; }

    // The icons docked now, in the order they docked.
    std::vector<Window> icons() const {
        const std::lock_guard lock(mutex_);
        return docked_;
    }

    // Every dock request handled so far, including those of icons gone since.
    std::vector<Docking> dockings() const {
        const std::lock_guard lock(mutex_);
        return history_;
    }

    // The latest icon docked, once one is; nullopt when none is within `timeout`.
    std::optional<Window> waitForIcon(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return !docked_.empty(); })) {
            return std::nullopt;
        }
        return docked_.back();
    }

    // The `count`th dock request since the tray started (counting from 1), once it came.
    std::optional<Docking> waitForDocking(std::size_t count,
                                          std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        if (count == 0 ||
            !changed_.wait_for(lock, timeout, [&] { return history_.size() >= count; })) {
            return std::nullopt;
        }
        return history_[count - 1];
    }

  private:
    static constexpr long kRequestDock = 0;
    static constexpr long kEmbeddedNotify = 0;

    Atom atom(const char* name) const { return XInternAtom(display_.get(), name, 0); }

    void sendClientMessage(Window window, Atom type, const std::array<long, 5>& data, long mask) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        std::copy(data.begin(), data.end(), event.xclient.data.l);
        XSendEvent(display_.get(), window, 0, mask, &event);
    }

    void run(const std::stop_token& stop) {
        Display* display = display_.get();
        std::array<pollfd, 2> fds{pollfd{ConnectionNumber(display), POLLIN, 0},
                                  pollfd{wakeRead_.get(), POLLIN, 0}};
        while (!stop.stop_requested()) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
            }
            ::poll(fds.data(), fds.size(), -1);
        }
        undock();
    }

    void handle(const XEvent& event) {
        switch (event.type) {
            case ClientMessage:
                if (event.xclient.message_type == opcode_ &&
                    event.xclient.data.l[1] == kRequestDock) {
                    dock(static_cast<Window>(event.xclient.data.l[2]));
                }
                break;
            case DestroyNotify:
                forget(event.xdestroywindow.window);
                break;
            case ReparentNotify:
                if (event.xreparent.parent != host_) {
                    forget(event.xreparent.window);
                }
                break;
            default:
                break;
        }
    }

    void dock(Window icon) {
        const auto requested = std::chrono::steady_clock::now();
        X11ErrorTrap trap(display_.get());  // the icon may be gone already
        Display* display = display_.get();
        const int slot = static_cast<int>(dockings().size() % 8);
        XReparentWindow(display, icon, host_, slot * kIconSize, 0);
        XResizeWindow(display, icon, kIconSize, kIconSize);
        // Should this tray's connection close first, the server gives the icon back to the root.
        XAddToSaveSet(display, icon);
        XMapWindow(display, icon);
        sendClientMessage(icon, xembed_,
                          {CurrentTime, kEmbeddedNotify, 0, static_cast<long>(host_), 0},
                          NoEventMask);
        const bool docked = trap.sync() == 0;
        {
            const std::lock_guard lock(mutex_);
            history_.push_back({icon, requested});
            if (docked) {
                docked_.push_back(icon);
            }
        }
        changed_.notify_all();
    }

    void forget(Window icon) {
        {
            const std::lock_guard lock(mutex_);
            std::erase(docked_, icon);
        }
        changed_.notify_all();
    }

    // A panel that quits hands its icons back to the root window instead of destroying them
    // with its own window.
    void undock() {
        Display* display = display_.get();
        X11ErrorTrap trap(display);
        for (const Window icon : icons()) {
            XUnmapWindow(display, icon);
            XReparentWindow(display, icon, DefaultRootWindow(display), 0, 0);
        }
        XDestroyWindow(display, host_);
        trap.sync();
    }

    X11Display display_;
    Atom selection_ = 0;
    Atom opcode_ = 0;
    Atom xembed_ = 0;
    Window host_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Window> docked_;
    std::vector<Docking> history_;

    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    std::jthread thread_;  // last: stops before everything it uses goes
};

}  // namespace parlo::test

// Xlib's macros for these names break GoogleTest's identifiers of the same names.
#undef Bool
#undef None
#undef Status
#undef True
#undef False

#endif
