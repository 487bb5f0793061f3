/*
 * Drives AccessibilityInjector against a separate test client on the accessibility bus of the test
 * session. One test fills the client's line edit with earlier text, injects a dictated string and
 * reads the edit back through the client. The other checks which error kind comes back when
 * nothing has the focus. failureOf turns a thrown InjectionError into its kind so tests can
 * compare kinds.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/inject/InjectionError.hpp"
#include "platform/linux/AccessibilityInjector.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/TestClientProcess.hpp"

namespace parlo {
namespace {

using Client = test::TestClientProcess;

// Returns the kind of the InjectionError that insert throws. If insert succeeds, the test is
// marked failed and allStrategiesFailed is returned only so the caller has a value.
InjectionError::Kind failureOf(AccessibilityInjector& injector, std::string_view text) {
    try {
        injector.insert(text);
    } catch (const InjectionError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return InjectionError::Kind::allStrategiesFailed;
}

class AccessibilityInjectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession()) {
            GTEST_SKIP() << "needs the accessibility bus of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();
    }
    std::unique_ptr<test::DesktopLock> lock;
    AccessibilityInjector injector;
};

TEST_F(AccessibilityInjectorTest, ReplacesTheWholeTextOfTheFocusedLineEdit) {
    Client client;
    client.focus();
    // Seeding the edit first means only a replacement, not an append, leaves exactly the dictated
    // text.
    client.ask("set-text " + Client::hex("earlier words"), "ok");
    // The client announces itself on the accessibility bus a moment after it shows its window.
    ASSERT_TRUE(test::eventually([&] {
        try {
            // The em dash, accented letters and emoji push multi-byte UTF-8 through the injection.
            injector.insert("dictated — déjà vu 🎤");
            return true;
        } catch (const InjectionError& error) {
            // Only noFocusedElement keeps the polling going; any other kind ends it, and the text
            // checks below then decide.
            return error.kind() != InjectionError::Kind::noFocusedElement;
        }
    }));
    client.waitFor("text " + Client::hex("dictated — déjà vu 🎤"));
    EXPECT_EQ(client.ask("get-text", "text-is "), "text-is " + Client::hex("dictated — déjà vu 🎤"));
}

TEST_F(AccessibilityInjectorTest, WithNothingFocusedReportsNoFocusedElement) {
    EXPECT_EQ(failureOf(injector, "text"), InjectionError::Kind::noFocusedElement);
}

}  // namespace
}  // namespace parlo
