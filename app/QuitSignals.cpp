/*
 * Routes SIGTERM, SIGINT and SIGHUP into a callback on the Qt event loop through a non-blocking
 * Unix socket pair. The signal handler writes one byte to the writer end, whose descriptor it
 * finds in a process-wide atomic. A QSocketNotifier on the reader end drains whatever bytes have
 * arrived and calls the callback once per activation. The destructor restores default handling for
 * the three signals and sets the shared descriptor back to -1.
 */
#include "app/QuitSignals.hpp"

#include <array>
#include <atomic>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace parlo {
namespace {

constexpr std::array<int, 3> quitSignals{SIGTERM, SIGINT, SIGHUP};

// What the handler writes to. A signal handler takes no user data, so this one descriptor is
// process-wide; one QuitSignals at a time sets it.
std::atomic<int> signalWriter{-1};

void onQuitSignal(int) {
    // write may change errno, and the code the signal interrupted may be about to read it, so the
    // value is put back.
    const int saved = errno;
    const char byte = 1;
    // The result is ignored. If the buffer is full, the write fails, but a byte is already
    // waiting, so the callback still runs. Once the descriptor is -1, the write fails with EBADF.
    [[maybe_unused]] const ssize_t written = ::write(signalWriter.load(), &byte, 1);
    errno = saved;
}

std::pair<UniqueFd, UniqueFd> socketPair() {
    std::array<int, 2> ends{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends.data()) != 0) {
        // Both ends are left empty; the constructor then disables the notifier and installs no
        // handlers.
        return {};
    }
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal)
    : QuitSignals(socketPair(), std::move(onSignal)) {}

QuitSignals::QuitSignals(std::pair<UniqueFd, UniqueFd> ends, std::function<void()> onSignal)
    : reader_(std::move(ends.first)),
      writer_(std::move(ends.second)),
      onSignal_(std::move(onSignal)),
      notifier_(reader_.get(), QSocketNotifier::Read) {
    // The notifier was already built on the reader's descriptor, even an invalid one, so it is
    // switched off here and the signals keep their previous handling.
    if (!reader_ || !writer_) {
        notifier_.setEnabled(false);
        return;
    }
    signalWriter = writer_.get();
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] {
        std::array<char, 16> drained{};
        // The reader is non-blocking, so this stops once the socket is empty; several signals that
        // arrive before the loop runs lead to one callback.
        while (::read(reader_.get(), drained.data(), drained.size()) > 0) {
        }
        onSignal_();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : quitSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    for (const int signal : quitSignals) {
        ::signal(signal, SIG_DFL);
    }
    signalWriter = -1;
}

}  // namespace parlo
