#ifndef PARLO_TESTS_PLATFORM_DESKTOPTESTSESSION_HPP
#define PARLO_TESTS_PLATFORM_DESKTOPTESTSESSION_HPP

#include <cstdlib>

#include <gtest/gtest.h>

namespace parlo::test {

// Tests that press keys and move the keyboard focus run only on the private display of
// scripts/test-session, never on the desktop of whoever runs the tests.
inline bool inTestSession() {
    return std::getenv("DISPLAY") != nullptr && std::getenv("PARLO_TEST_MIC_FIFO") != nullptr;
}

}  // namespace parlo::test

#endif
