/*
 * Tests the injector that types text as synthetic keystrokes into a recording keyboard fake. It
 * checks one key per Unicode scalar, a pause between characters derived from the rate,
 * cancellation through a stop token, and errors for refused keys or bad rates.
 */
#include <chrono>
#include <stdexcept>
#include <stop_token>
#include <string>

#include <gtest/gtest.h>

#include "core/inject/SyntheticKeysInjector.hpp"
#include "core/util/CancellationError.hpp"
#include "tests/core/inject/InjectorFakes.hpp"

namespace parlo {
namespace {

TEST(SyntheticKeysInjector, TypesOneKeyPerUnicodeScalar) {
    test::RecordingKeyboard keyboard;
    SyntheticKeysInjector injector(keyboard, 2000);
    // The delay is the reciprocal of the rate: 1 / 2000 = 0.0005.
    EXPECT_DOUBLE_EQ(injector.charDelay().count(), 0.0005);

    injector.insert("Aé中🎤\n");
    // There are five scalars, so five keys are typed; the emoji takes four UTF-8 bytes but is
    // still one key.
    EXPECT_EQ(keyboard.typed, U"Aé中🎤\n") << "the emoji is one scalar, so one key";

    keyboard.typed.clear();
    injector.insert("");
    EXPECT_TRUE(keyboard.typed.empty());

    // Malformed UTF-8 is typed as U+FFFD instead of being dropped.
    injector.insert(
        std::string("a\xff"
                    "b",
                    3));
    // The literal is split so the hex escape ends at ff, and that single bad byte becomes one
    // U+FFFD between a and b.
    EXPECT_EQ(keyboard.typed, U"a\uFFFDb");
}

TEST(SyntheticKeysInjector, AStopRequestEndsTypingAfterTheCharacterInFlight) {
    test::RecordingKeyboard keyboard;
    // One character a day: only the stop request can end the pause.
    SyntheticKeysInjector injector(keyboard, 1);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(injector.insert("abc", stop.get_token()), CancellationError);
    // The stop is requested before insert starts, yet "a" still goes out: the token ends the pause
    // after a character, not the character itself.
    EXPECT_EQ(keyboard.typed, U"a");
}

TEST(SyntheticKeysInjector, KeysThatCannotBeSentFailAndNonPositiveRatesAreRefused) {
    test::RecordingKeyboard keyboard;
    keyboard.refuse = true;
    SyntheticKeysInjector injector(keyboard, 2000);
    try {
        injector.insert("abc");
        ADD_FAILURE() << "no error";
    } catch (const InjectionError& error) {
        EXPECT_EQ(error.kind(), InjectionError::Kind::keystrokeFailed);
    }
    // Zero and negative rates are refused when the injector is built, before anything is typed.
    EXPECT_THROW(SyntheticKeysInjector(keyboard, 0), std::invalid_argument);
    EXPECT_THROW(SyntheticKeysInjector(keyboard, -5), std::invalid_argument);
}

}  // namespace
}  // namespace parlo
