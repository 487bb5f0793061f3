/*
 * Checks TerminalApplications::contains against known ids. Reverse-DNS ids, process names and
 * .desktop names of terminal emulators match, while the empty string, editors and look-alikes such
 * as "terminal" or "org.example.Terminal" do not, so containing the word Terminal is not enough.
 */
#include <gtest/gtest.h>

#include "core/inject/TerminalApplications.hpp"

namespace parlo {
namespace {

TEST(TerminalApplications, KnowsTerminalEmulatorsByAnyOfTheirIds) {
    for (const char* id : {"org.gnome.Terminal", "gnome-terminal-server", "org.kde.konsole",
                           "konsole.desktop", "XTerm", "URxvt", "Alacritty", "kitty",
                           "org.wezfurlong.wezterm", "foot", "com.gexperts.Tilix"}) {
        EXPECT_TRUE(TerminalApplications::contains(id)) << id;
    }
    for (const char* id : {"", "org.gnome.TextEditor", "firefox", "org.kde.kate", "terminal",
                           "Code", "org.example.Terminal"}) {
        EXPECT_FALSE(TerminalApplications::contains(id)) << id;
    }
}

}  // namespace
}  // namespace parlo
