#ifndef PARLO_TESTS_SUPPORT_QTEVENTS_HPP
#define PARLO_TESTS_SUPPORT_QTEVENTS_HPP

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <functional>

namespace parlo::test {

// Runs Qt's events on this thread until `done` holds; false if it still does not after
// `timeout`, which means the awaited thing never happened (not a timing assertion).
inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs Qt's events for `duration`.
inline void processEventsFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

}  // namespace parlo::test

#endif
