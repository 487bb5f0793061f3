/*
 * Tests PasteboardInjector, which inserts text by saving the clipboard, putting the text on it,
 * sending a paste chord and then restoring the saved items. The chord is Ctrl+Shift+V when the
 * frontmost application is a terminal, and Ctrl+V otherwise or when none is known. The restore
 * waits out a fixed delay and also waits for the target to read the clipboard, up to a read
 * deadline. A stop request cuts either wait short but still restores. Failures leave the clipboard
 * as the failing step found it.
 */
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/inject/PasteboardInjector.hpp"
#include "tests/core/inject/InjectorFakes.hpp"
#include "tests/support/PasteboardSpy.hpp"

namespace parlo {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// One item offers text and HTML forms, and the other a URI list and binary bytes with an embedded
// zero, so the restore must reproduce every form byte for byte.
const std::vector<PasteboardItem> kTwoItems = {
    {{{"text/plain", "earlier"}, {"text/html", "<b>earlier</b>"}}},
    {{{"text/uri-list", "file:///tmp/a.txt\r\n"}, {"application/x-bytes", std::string("\0\1", 2)}}},
};

TEST(PasteboardInjector, PastesThenGivesTheClipboardBackExactly) {
    // Runs once with earlier contents and once with an empty clipboard.
    for (const auto& before : {kTwoItems, std::vector<PasteboardItem>{}}) {
        test::MemoryPasteboard pasteboard;
        pasteboard.items = before;
        test::RecordingKeyboard keyboard;
        std::vector<PasteboardItem> heldAtPaste;
        // Captures what the clipboard held at the moment of the chord.
        keyboard.onPaste = [&] { heldAtPaste = pasteboard.items; };
        test::FixedAppContext editor("org.gnome.TextEditor");

        PasteboardInjector injector(pasteboard, keyboard, editor, 1ms);
        injector.insert("dictated");

        EXPECT_THAT(keyboard.pastes, ElementsAre("Ctrl+V"));
        EXPECT_EQ(heldAtPaste, (std::vector<PasteboardItem>{{{{"text/plain", "dictated"}}}}));
        EXPECT_EQ(pasteboard.items, before);
        // The journal order shows the sequence: a snapshot before clearing, one text write and a
        // single writeItems to restore.
        EXPECT_THAT(pasteboard.journal,
                    ElementsAre("snapshot", "clear", "setString dictated", "writeItems"));
    }
}

TEST(PasteboardInjector, TerminalsGetCtrlShiftV) {
    for (const char* terminal : {"org.gnome.Terminal", "konsole", "XTerm", "kitty"}) {
        test::MemoryPasteboard pasteboard;
        test::RecordingKeyboard keyboard;
        test::FixedAppContext context(terminal);
        PasteboardInjector(pasteboard, keyboard, context, 0ms).insert("ls");
        EXPECT_THAT(keyboard.pastes, ElementsAre("Ctrl+Shift+V")) << terminal;
    }
    test::MemoryPasteboard pasteboard;
    test::RecordingKeyboard keyboard;
    // With no frontmost application the injector falls back to plain Ctrl+V.
    test::FixedAppContext nothingFrontmost(std::nullopt);
    PasteboardInjector(pasteboard, keyboard, nothingFrontmost, 0ms).insert("ls");
    EXPECT_THAT(keyboard.pastes, ElementsAre("Ctrl+V"));
}

TEST(PasteboardInjector, FailuresLeaveTheClipboardAsTheyFoundItHalfway) {
    test::FixedAppContext context("org.gnome.TextEditor");
    {
        test::MemoryPasteboard pasteboard;
        pasteboard.items = kTwoItems;
        pasteboard.refuseText = true;
        test::RecordingKeyboard keyboard;
        PasteboardInjector injector(pasteboard, keyboard, context, 0ms);
        try {
            injector.insert("dictated");
            ADD_FAILURE() << "no error";
        } catch (const InjectionError& error) {
            EXPECT_EQ(error.kind(), InjectionError::Kind::pasteboardWriteFailed);
        }
        // The refused text write makes the injector throw pasteboardWriteFailed before any chord
        // is sent.
        EXPECT_TRUE(pasteboard.items.empty()) << "cleared, earlier contents not written back";
        EXPECT_TRUE(keyboard.pastes.empty());
    }
    {
        test::MemoryPasteboard pasteboard;
        pasteboard.items = kTwoItems;
        test::RecordingKeyboard keyboard;
        keyboard.refuse = true;
        PasteboardInjector injector(pasteboard, keyboard, context, 0ms);
        try {
            injector.insert("dictated");
            ADD_FAILURE() << "no error";
        } catch (const InjectionError& error) {
            EXPECT_EQ(error.kind(), InjectionError::Kind::keystrokeFailed);
        }
        // The refused chord leaves the dictated text on the clipboard, and the earlier items are
        // not put back on this path.
        EXPECT_EQ(pasteboard.items, (std::vector<PasteboardItem>{{{{"text/plain", "dictated"}}}}));
    }
}

TEST(PasteboardInjector, AStopRequestShortensTheWaitButStillRestores) {
    test::MemoryPasteboard pasteboard;
    pasteboard.items = kTwoItems;
    test::RecordingKeyboard keyboard;
    test::FixedAppContext context(std::nullopt);
    // A wait this long would time the test out: only the stop request can end it.
    PasteboardInjector injector(pasteboard, keyboard, context, std::chrono::hours(24));
    std::stop_source stop;
    // The stop is requested before insert begins. The paste still happens, and the restore follows
    // without waiting out the 24-hour delay.
    stop.request_stop();
    EXPECT_NO_THROW(injector.insert("dictated", stop.get_token()));
    EXPECT_EQ(keyboard.pastes.size(), 1U);
    EXPECT_EQ(pasteboard.items, kTwoItems);
}

// A target on a loaded desktop reads the clipboard well after the chord: the restore waits for
// that read rather than hand it the earlier contents.
TEST(PasteboardInjector, TheRestoreWaitsUntilTheTargetHasReadTheText) {
    test::PasteboardSpy pasteboard{std::string("earlier")};
    test::RecordingKeyboard keyboard;
    test::FixedAppContext context(std::nullopt);
    std::optional<std::string> pasted;
    std::jthread target;
    keyboard.onPaste = [&] {
        // The target reads 100 ms after the chord on its own thread, long after the 1 ms delay, so
        // only waiting for the read keeps the text on the clipboard long enough.
        target = std::jthread([&] {
            std::this_thread::sleep_for(100ms);
            pasted = pasteboard.readText();
        });
    };
    // Only the read can end a wait this long.
    PasteboardInjector(pasteboard, keyboard, context, 1ms, std::chrono::hours(24))
        .insert("dictated");
    EXPECT_EQ(pasteboard.restores(), 1);
    target.join();
    // The target saw the dictated text, so the single restore came after its read.
    EXPECT_EQ(pasted, "dictated");
    EXPECT_EQ(pasteboard.text(), "earlier");
}

// Nobody reading ends the wait at the deadline; an early read never shortens the restore delay;
// a stop request ends either wait at once. The clipboard comes back in every case.
TEST(PasteboardInjector, TheRestoreComesAtTheDeadlineAfterTheDelayOrOnAStopRequest) {
    struct Case {
        const char* name;
        std::chrono::milliseconds restoreDelay;
        std::chrono::duration<double> readDeadline;
        bool targetReadsAtOnce;
        bool stopped;
        std::chrono::milliseconds atLeast;
    };
    // A bound long enough that only a read or a stop can end the wait.
    const std::chrono::hours never(24);
    for (const Case& c : {
             // If nobody reads, the 300 ms deadline bounds the wait. If the read comes during the
             // chord, the 300 ms delay is still served. If a stop is requested up front, neither
             // wait holds and the lower bound is zero.
             Case{"unread until the deadline", 10ms, 300ms, false, false, 300ms},
             Case{"read at once, delay kept", 300ms, never, true, false, 300ms},
             Case{"stopped while waiting for the read", 0ms, never, false, true, 0ms},
         }) {
        test::PasteboardSpy pasteboard{std::string("earlier")};
        test::RecordingKeyboard keyboard;
        test::FixedAppContext context(std::nullopt);
        if (c.targetReadsAtOnce) {
            // Reading inside onPaste makes the read happen before insert starts waiting.
            keyboard.onPaste = [&] { EXPECT_EQ(pasteboard.readText(), "dictated") << c.name; };
        }
        std::stop_source stop;
        if (c.stopped) {
            stop.request_stop();
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NO_THROW(
            PasteboardInjector(pasteboard, keyboard, context, c.restoreDelay, c.readDeadline)
                .insert("dictated", stop.get_token()))
            << c.name;
        // Only a lower bound is checked, since scheduling can add time.
        EXPECT_GE(std::chrono::steady_clock::now() - start, c.atLeast) << c.name;
        EXPECT_EQ(pasteboard.restores(), 1) << c.name;
        EXPECT_EQ(pasteboard.text(), "earlier") << c.name;
    }
}

TEST(PasteboardInjector, AnEmptyTextIsPastedLikeAnyOther) {
    test::MemoryPasteboard pasteboard;
    test::RecordingKeyboard keyboard;
    test::FixedAppContext context(std::nullopt);
    // The empty text still goes through the whole cycle, and restoring an empty starting clipboard
    // leaves it empty.
    PasteboardInjector(pasteboard, keyboard, context, 0ms).insert("");
    EXPECT_EQ(keyboard.pastes.size(), 1U);
    EXPECT_TRUE(pasteboard.items.empty());
}

}  // namespace
}  // namespace parlo
