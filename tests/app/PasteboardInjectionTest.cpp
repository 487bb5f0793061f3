// Pasting into a real client through the Qt clipboard, XTest and the active-window probe, the
// way the application's chain does it, with the client owning the clipboard before.

#include <chrono>
#include <memory>
#include <string>

#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include "app/QtPasteboard.hpp"
#include "core/inject/PasteboardInjector.hpp"
#include "platform/linux/WorkspaceAppContext.hpp"
#include "platform/linux/XTestKeyboard.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/TestClientProcess.hpp"
#include "tests/support/XTestKeys.hpp"

namespace parlo {
namespace {

using Client = test::TestClientProcess;
using namespace std::chrono_literals;

[[maybe_unused]] const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment);

class PasteboardInjectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession()) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();
        client = std::make_unique<Client>();
        client->focus();
        x = std::make_unique<test::XTestKeys>();
    }
    void TearDown() override {
        if (x) {
            XDeleteProperty(x->display(), DefaultRootWindow(x->display()),
                            XInternAtom(x->display(), "_NET_ACTIVE_WINDOW", 0));
            XSync(x->display(), 0);
        }
    }

    // The client's view of the clipboard. This process may own the clipboard, so its event loop
    // runs meanwhile to answer the client.
    std::string clientClipboard() {
        std::string answer;
        test::runBesideTheEventLoop([&] { answer = client->ask("get-clipboard", "clipboard"); });
        return answer;
    }

    void paste(std::string_view text) {
        test::runBesideTheEventLoop([&] { injector.insert(text); });
    }

    std::unique_ptr<test::DesktopLock> lock;
    std::unique_ptr<Client> client;
    std::unique_ptr<test::XTestKeys> x;
    QtPasteboard pasteboard;
    XTestKeyboard keyboard;
    WorkspaceAppContext frontmost;
    // Generous: the client must read the clipboard before it is restored, also on a loaded
    // machine; the application's shorter delay is its own choice, not what this test checks.
    PasteboardInjector injector{pasteboard, keyboard, frontmost, 2s};
};

TEST_F(PasteboardInjectionTest, PastedTextArrivesAndTheClipboardComesBackExactly) {
    client->ask("set-clipboard text/plain " + Client::hex("earlier") + " text/html " +
                    Client::hex("<b>earlier</b>") + " application/x-parlo-test " +
                    Client::hex(std::string("\0\1\2 raw", 7)),
                "ok");
    const std::string before = clientClipboard();
    ASSERT_NE(before, "clipboard");

    paste("pasted words");
    client->waitFor("text " + Client::hex("pasted words"));
    EXPECT_EQ(clientClipboard(), before);

    // An empty clipboard is empty again afterwards: the dictated text is not left behind.
    client->ask("clear-clipboard", "ok");
    ASSERT_EQ(clientClipboard(), "clipboard");
    paste(" and more");
    client->waitFor("text " + Client::hex("pasted words and more"));
    EXPECT_EQ(clientClipboard(), "clipboard");
}

// A target that reads the clipboard a second after the paste key, as a loaded desktop makes it,
// with the application's own timing: the text arrives and the clipboard still comes back.
TEST_F(PasteboardInjectionTest, ATargetThatReadsLateStillGetsTheText) {
    client->ask("set-clipboard text/plain " + Client::hex("earlier"), "ok");
    const std::string before = clientClipboard();
    client->ask("paste-late 1000", "ok");

    PasteboardInjector application{pasteboard, keyboard, frontmost, 250ms};
    std::string arrived;
    // This process serves the clipboard to the client until the client's paste is done.
    test::runBesideTheEventLoop([&] {
        application.insert("late words");
        arrived = client->waitFor("text ");
    });
    EXPECT_EQ(arrived, "text " + Client::hex("late words"));
    EXPECT_EQ(clientClipboard(), before);
}

TEST_F(PasteboardInjectionTest, ATerminalGetsCtrlShiftV) {
    // Plays the window manager: the client is the active window, and says it is a terminal.
    Display* display = x->display();
    const unsigned long window = client->window();
    const std::string wmClass("xterm\0XTerm\0", 12);
    XChangeProperty(display, window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(wmClass.data()),
                    static_cast<int>(wmClass.size()));
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_ACTIVE_WINDOW", 0), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
    XSync(display, 0);
    ASSERT_EQ(frontmost.currentBundleID(), "XTerm");

    paste("ls -l");
    // Qt::Key_V with Ctrl and Shift (Qt's modifier bits 0x04000000 | 0x02000000).
    client->waitFor("key 56 6000000 ");
}

}  // namespace
}  // namespace parlo
