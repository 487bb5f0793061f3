// Typing into a real client window through XTest.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/inject/InjectionError.hpp"
#include "core/inject/SyntheticKeysInjector.hpp"
#include "platform/linux/XTestKeyboard.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/TestClientProcess.hpp"
#include "tests/support/XTestKeys.hpp"

namespace parlo {
namespace {

// A snapshot of the whole keyboard mapping that can be compared with ==, so a test can prove that
// every keycode the injector remapped was given back.
struct KeyboardMapping {
    int perKeycode = 0;
    std::vector<unsigned long> keysyms;
    friend bool operator==(const KeyboardMapping&, const KeyboardMapping&) = default;
};

// Asks the server for the keysyms of every keycode from first to last. The answer holds perKeycode
// keysyms per keycode, so the flat list has (last - first + 1) * perKeycode entries.
KeyboardMapping mappingOf(Display* display) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    KeyboardMapping mapping;
    KeySym* raw = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1,
                                      &mapping.perKeycode);
    mapping.keysyms.assign(raw, raw + (last - first + 1) * mapping.perKeycode);
    // The list belongs to Xlib and is freed as soon as it has been copied.
    XFree(raw);
    return mapping;
}

class SyntheticKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession()) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();
        client = std::make_unique<test::TestClientProcess>();
        client->focus();
        keys = std::make_unique<test::XTestKeys>();
    }

    // Empties the client's line edit, types `text` and waits until the client holds exactly it.
    void typeAndExpect(const std::string& text, const std::string& expected) {
        // The ok reply is awaited before typing, so the inserted text cannot race with the reset
        // of the line edit.
        client->ask("set-text x", "ok");
        injector.insert(text);
        // First wait for the expected hex-encoded text, since the keystrokes arrive over time;
        // then ask once more to confirm the final state.
        client->waitFor("text " + test::TestClientProcess::hex(expected));
        EXPECT_EQ(client->ask("get-text", "text-is "),
                  "text-is " + test::TestClientProcess::hex(expected));
    }

    // Members are destroyed in reverse order: keys, then client, then lock, so the lock is
    // released only after the client has gone.
    std::unique_ptr<test::DesktopLock> lock;
    std::unique_ptr<test::TestClientProcess> client;
    std::unique_ptr<test::XTestKeys> keys;
    XTestKeyboard keyboard;
    // The value 2000 goes to the injector as is; the test without a display uses the same value.
    SyntheticKeysInjector injector{keyboard, 2000};
};

TEST_F(SyntheticKeysTest, TypesEveryKindOfCharacterExactlyAndLeavesTheMappingAsItWas) {
    const KeyboardMapping before = mappingOf(keys->display());
    for (const std::string text : {"Hello, World! 1+2=3 (ok?) #~\\", "crème brûlée, naïve Ærø ß",
                                   "中文输入测试", "dictated 🎤 with an emoji 😀!"}) {
        SCOPED_TRACE(text);
        typeAndExpect(text, text);
    }
    EXPECT_EQ(mappingOf(keys->display()), before);
}

TEST_F(SyntheticKeysTest, TypesMoreDistinctCharactersThanTheKeyboardHasSpareKeys) {
    const KeyboardMapping before = mappingOf(keys->display());
    // 400 different CJK characters: more than any keyboard has unused keycodes, so the spare
    // keycodes are lent several times over.
    std::u32string scalars;
    // The scalars U+4E00 to U+4E00+399 all lie in the three-byte UTF-8 range, so the encoding
    // below needs no other case.
    for (char32_t c = 0x4E00; c < 0x4E00 + 400; ++c) {
        scalars.push_back(c);
    }
    std::string text;
    for (const char32_t c : scalars) {
        // Hand-built UTF-8. For 0x4E00 the bytes are 0xE0|0x4 = 0xE4, then 0x80|0x38 = 0xB8, then
        // 0x80|0x00 = 0x80.
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    typeAndExpect(text, text);
    EXPECT_EQ(mappingOf(keys->display()), before);
}

// Caps Lock stays on for the object's lifetime (the desktop is shared with the next test).
class CapsLockOn {
  public:
    // The constructor turns Caps Lock on and the destructor turns it off, even when an expectation
    // fails. Copying is deleted, so the lock is switched off exactly once.
    explicit CapsLockOn(test::XTestKeys& keys) : keys_(keys) { keys_.setCapsLock(true); }
    ~CapsLockOn() { keys_.setCapsLock(false); }
    CapsLockOn(const CapsLockOn&) = delete;
    CapsLockOn& operator=(const CapsLockOn&) = delete;

  private:
    test::XTestKeys& keys_;
};

TEST_F(SyntheticKeysTest, CapsLockChangesNothingThatIsTyped) {
    const CapsLockOn capsLock(*keys);
    typeAndExpect("Hello, World! ärger über Ærø", "Hello, World! ärger über Ærø");
}

// On display :9876 the injector's failure must surface as keystrokeFailed, and the keyboard's own
// paste call must throw as well.
TEST(SyntheticKeysWithoutDisplay, FailsWithKeystrokeFailed) {
    XTestKeyboard keyboard(":9876");
    SyntheticKeysInjector injector(keyboard, 2000);
    try {
        injector.insert("abc");
        FAIL() << "no error";
    } catch (const InjectionError& error) {
        EXPECT_EQ(error.kind(), InjectionError::Kind::keystrokeFailed);
    }
    EXPECT_THROW(keyboard.pastePress(false), InjectionError);
}

}  // namespace
}  // namespace parlo
