/*
 * Decides whether an application id names a terminal emulator, so the paste chord can add Shift
 * for it. The id is lowered, loses one trailing ".desktop", and is then matched exactly against a
 * fixed lower-case table. Failing that, only the part after its last dot is matched.
 */
#include "core/inject/TerminalApplications.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace parlo {
namespace {

// Application ids and WM_CLASS classes of common terminal emulators, in lower case. A generic
// last component such as the "terminal" of "org.gnome.Terminal" is not listed on its own.
constexpr std::array<std::string_view, 51> kTerminals = {"org.gnome.terminal",
                                                         "gnome-terminal",
                                                         "gnome-terminal-server",
                                                         "org.gnome.console",
                                                         "kgx",
                                                         "org.gnome.ptyxis",
                                                         "ptyxis",
                                                         "konsole",
                                                         "yakuake",
                                                         "xterm",
                                                         "uxterm",
                                                         "urxvt",
                                                         "rxvt",
                                                         "alacritty",
                                                         "kitty",
                                                         "org.wezfurlong.wezterm",
                                                         "wezterm",
                                                         "wezterm-gui",
                                                         "foot",
                                                         "footclient",
                                                         "tilix",
                                                         "com.gexperts.tilix",
                                                         "terminator",
                                                         "xfce4-terminal",
                                                         "mate-terminal",
                                                         "lxterminal",
                                                         "qterminal",
                                                         "terminology",
                                                         "sakura",
                                                         "guake",
                                                         "tilda",
                                                         "st",
                                                         "st-256color",
                                                         "cool-retro-term",
                                                         "deepin-terminal",
                                                         "io.elementary.terminal",
                                                         "contour",
                                                         "blackbox",
                                                         "com.raggesilver.blackbox",
                                                         "ghostty",
                                                         "com.mitchellh.ghostty",
                                                         "tabby",
                                                         "hyper",
                                                         "cosmic-term",
                                                         "com.system76.cosmicterm",
                                                         "eterm",
                                                         "aterm",
                                                         "kterm",
                                                         "zutty",
                                                         "extraterm",
                                                         "termite"};

// Lowers byte by byte. The cast through unsigned char keeps bytes above 0x7F out of the negative
// range that std::tolower does not accept. Multi-byte UTF-8 letters are not case-folded.
std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Exact, case-sensitive linear search over the table, so callers must lower the id first. A
// partial or prefix match does not count.
bool listed(std::string_view id) {
    return std::find(kTerminals.begin(), kTerminals.end(), id) != kTerminals.end();
}

}  // namespace

bool TerminalApplications::contains(std::string_view applicationID) {
    // Lowering the id here is what makes the match ignore case, since every table entry is already
    // lower case.
    std::string id = lowered(applicationID);
    // Only one suffix is removed, and the check runs after lowering, so ".DESKTOP" is removed too.
    // For example, "Foo.Bar.Desktop" becomes "foo.bar.desktop", loses its 8 characters, and leaves
    // "foo.bar".
    if (id.ends_with(".desktop")) {
        id.resize(id.size() - std::string_view(".desktop").size());
    }
    // An empty input, or a bare ".desktop", leaves nothing that could name an application.
    if (id.empty()) {
        return false;
    }
    // A full match covers the table's own reverse-domain entries and its plain names.
    if (listed(id)) {
        return true;
    }
    // Reverse-domain ids whose last part is the terminal's own name: "org.kde.konsole".
    const auto dot = id.rfind('.');
    // Continuing the example, "foo.bar" is not listed, so only "bar" is looked up. Only the last
    // component is tried, never a middle one. An id that ends in a dot gives an empty part, which
    // matches nothing. An id without any dot has no part to try.
    return dot != std::string::npos && listed(std::string_view(id).substr(dot + 1));
}

}  // namespace parlo
