/*
 * Tests how the active application's identifier is found on a real X display, with the fixture
 * acting as window manager. The fixture creates mapped windows, sets the properties clients set,
 * and publishes or clears _NET_ACTIVE_WINDOW on the root. Each test holds the desktop lock for its
 * whole run. TearDown removes the published window and resets focus to PointerRoot, so the next
 * test starts from a neutral desktop. Without a published window, the lookup walks from the
 * focused window up through its parents.
 */
#include <memory>
#include <optional>
#include <string>

#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include "platform/linux/WorkspaceAppContext.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/XTestKeys.hpp"

namespace parlo {
namespace {

// Plays the window manager: makes windows with the properties applications set, and publishes
// the active one.
class WorkspaceAppContextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession()) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();
        x = std::make_unique<test::XTestKeys>();
    }
    // Acts only when SetUp got as far as opening the connection; a skipped test leaves x empty.
    void TearDown() override {
        if (x) {
            XDeleteProperty(display(), root(), atom("_NET_ACTIVE_WINDOW"));
            // PointerRoot is 1 in Xlib, and with it focus follows the pointer again.
            XSetInputFocus(display(), 1 /*PointerRoot*/, RevertToPointerRoot, 0);
            XSync(display(), 0);
        }
    }

    Display* display() const { return x->display(); }
    Window root() const { return DefaultRootWindow(display()); }
    Atom atom(const char* name) const { return XInternAtom(display(), name, 0); }

    Window makeWindow(Window parent) {
        const Window window = XCreateSimpleWindow(display(), parent, 0, 0, 50, 50, 0, 0, 0);
        XMapWindow(display(), window);
        // XSync flushes and waits, so the server has created and mapped the window before the code
        // under test looks for it.
        XSync(display(), 0);
        return window;
    }
    void setText(Window window, const char* name, const std::string& value) {
        XChangeProperty(display(), window, atom(name), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value.data()),
                        static_cast<int>(value.size()));
    }
    void setWmClass(Window window, const std::string& instance, const std::string& cls) {
        // WM_CLASS holds the instance and the class, each followed by a NUL, and std::string keeps
        // the embedded NULs. For example, "firefox\0firefox\0" is 16 bytes.
        const std::string both = instance + '\0' + cls + '\0';
        XChangeProperty(display(), window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(both.data()),
                        static_cast<int>(both.size()));
    }
    // The id is taken as unsigned long because Xlib reads format-32 property data as an array of
    // longs; passing 0 publishes that no window is active.
    void setActive(unsigned long window) {
        XChangeProperty(display(), root(), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
        XSync(display(), 0);
    }

    std::unique_ptr<test::DesktopLock> lock;
    std::unique_ptr<test::XTestKeys> x;
    WorkspaceAppContext context;
};

TEST_F(WorkspaceAppContextTest, PrefersTheGtkIdThenTheKdeDesktopFileThenTheWmClass) {
    const Window window = makeWindow(root());
    setActive(window);
    EXPECT_EQ(context.currentBundleID(), std::nullopt) << "a window that names nothing";

    // Properties are added from the weakest source to the strongest, so each step shows the newer
    // one overriding the one set before.
    setWmClass(window, "gnome-terminal-server", "Gnome-terminal");
    XSync(display(), 0);
    EXPECT_EQ(context.currentBundleID(), "Gnome-terminal");
    setText(window, "_KDE_NET_WM_DESKTOP_FILE", "org.kde.konsole");
    XSync(display(), 0);
    EXPECT_EQ(context.currentBundleID(), "org.kde.konsole");
    setText(window, "_GTK_APPLICATION_ID", "org.gnome.Terminal");
    XSync(display(), 0);
    EXPECT_EQ(context.currentBundleID(), "org.gnome.Terminal");

    // A published 0 means no window, and the lookup must not fall back to the window that still
    // exists.
    setActive(0);
    EXPECT_EQ(context.currentBundleID(), std::nullopt) << "the window manager says: none";
    XDestroyWindow(display(), window);
}

TEST_F(WorkspaceAppContextTest, WithoutAWindowManagerAsksTheFocusedWindowAndItsParents) {
    const Window top = makeWindow(root());
    setWmClass(top, "firefox", "firefox");
    const Window child = makeWindow(top);
    // No _NET_ACTIVE_WINDOW is published here, so the lookup has to climb from the focused child
    // to the top window that carries WM_CLASS.
    XSetInputFocus(display(), child, RevertToParent, 0);
    XSync(display(), 0);
    EXPECT_EQ(context.currentBundleID(), "firefox");

    // A window that has gone away since it was published names nothing, and crashes nothing.
    setActive(child);
    XDestroyWindow(display(), top);
    XSync(display(), 0);
    EXPECT_EQ(context.currentBundleID(), std::nullopt);
}

// Built for display :9876, the context must answer nullopt instead of throwing.
TEST(WorkspaceAppContextWithoutDisplay, NamesNothing) {
    EXPECT_EQ(WorkspaceAppContext(":9876").currentBundleID(), std::nullopt);
}

}  // namespace
}  // namespace parlo
