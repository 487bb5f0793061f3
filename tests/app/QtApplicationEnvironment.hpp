#ifndef PARLO_TESTS_APP_QTAPPLICATIONENVIRONMENT_HPP
#define PARLO_TESTS_APP_QTAPPLICATIONENVIRONMENT_HPP

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace parlo::test {

// One QApplication for the test program, on the main thread, made only where there is a display.
class QtApplicationEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override {
        if (std::getenv("DISPLAY") != nullptr) {
            application_ = std::make_unique<QApplication>(argc_, argv_);
        }
    }
    void TearDown() override { application_.reset(); }

  private:
    int argc_ = 1;
    char name_[16] = "parlo-app-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// Runs `work` on another thread while this (the GUI) thread runs its event loop, the way the
// dictation loop calls into the GUI thread; rethrows what `work` threw.
inline void runBesideTheEventLoop(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (error) {
        std::rethrow_exception(error);
    }
}

}  // namespace parlo::test

#endif
