/*
 * Maps application ids to display names from a fixed table built into the program. The ids may
 * arrive as a window class or as a desktop file id. Each row is a pair of string_views over string
 * literals, so the table lives in static storage and needs no setup at run time. name() scans the
 * table linearly and returns a copy of the matched name. Unlike ApplicationNames, which reads
 * installed entries and ignores case, this lookup compares ids byte for byte, so spellings that
 * differ only in case need rows of their own.
 */
#include "core/shape/KnownApplicationNames.hpp"

#include <algorithm>
#include <array>

namespace parlo {
namespace {

// One row of the table. Both views point at literals, so they stay valid for the program's
// lifetime.
struct KnownName {
    // Compared exactly against the caller's id: no trimming, no lower-casing, and no ".desktop"
    // suffix added.
    std::string_view id;
    // Shown to the user; several ids may carry the same name.
    std::string_view name;
};

// One entry per id of ShapeResolver's table. Ids that differ only in case (a window class and a
// desktop file id of the same application) share the name.
// clang-format off
constexpr std::array knownNames{
    KnownName{"com.openai.chat", "ChatGPT"},
    KnownName{"com.todesktop.230313mzl4w4u92", "Cursor"},
    KnownName{"com.anthropic.claudefordesktop", "Claude"},
    KnownName{"com.perplexity.mac", "Perplexity"},
    KnownName{"com.warp.dev", "Warp"},
    KnownName{"com.microsoft.VSCode", "Visual Studio Code"},
    KnownName{"com.exafunction.windsurf", "Windsurf"},
    KnownName{"com.apple.dt.Xcode", "Xcode"},
    KnownName{"com.apple.Terminal", "Terminal"},
    KnownName{"com.googlecode.iterm2", "iTerm"},
    KnownName{"io.alacritty", "Alacritty"},
    KnownName{"co.zeit.hyper", "Hyper"},
    KnownName{"com.sublimetext.4", "Sublime Text"},
    KnownName{"com.jetbrains.intellij", "IntelliJ IDEA"},
    KnownName{"com.jetbrains.pycharm", "PyCharm"},
    KnownName{"com.apple.mail", "Mail"},
    KnownName{"com.superhuman.electron", "Superhuman"},
    KnownName{"com.microsoft.Outlook", "Outlook"},
    KnownName{"com.readdle.SparkDesktop", "Spark"},
    KnownName{"it.bloop.airmail2", "Airmail"},
    KnownName{"com.tinyspeck.slackmacgap", "Slack"},
    KnownName{"com.microsoft.teams2", "Microsoft Teams"},
    KnownName{"com.apple.MobileSMS", "Messages"},
    KnownName{"com.hnc.Discord", "Discord"},
    KnownName{"com.whatsapp.WhatsApp", "WhatsApp"},
    KnownName{"ru.keepcoder.Telegram", "Telegram"},
    KnownName{"org.whispersystems.signal-desktop", "Signal"},
    KnownName{"com.facebook.Messenger", "Messenger"},
    KnownName{"com.zulip.zulip-electron", "Zulip"},
    KnownName{"com.apple.Notes", "Notes"},
    KnownName{"notion.id", "Notion"},
    KnownName{"com.culturedcode.ThingsMac", "Things"},
    KnownName{"net.shinyfrog.bear", "Bear"},
    KnownName{"md.obsidian", "Obsidian"},
    KnownName{"com.apple.reminders", "Reminders"},
    KnownName{"com.todoist.mac.Todoist", "Todoist"},
    KnownName{"com.omnigroup.OmniFocus3", "OmniFocus"},
    KnownName{"com.omnigroup.OmniFocus4", "OmniFocus"},

    // Terminals.
    KnownName{"org.gnome.Terminal", "GNOME Terminal"},
    KnownName{"org.gnome.Console", "Console"},
    KnownName{"com.gexperts.Tilix", "Tilix"},
    KnownName{"com.mitchellh.ghostty", "Ghostty"},
    KnownName{"org.kde.konsole", "Konsole"},
    KnownName{"kitty", "kitty"},
    KnownName{"Alacritty", "Alacritty"},
    KnownName{"XTerm", "XTerm"},
    KnownName{"Terminator", "Terminator"},
    KnownName{"Xfce4-terminal", "Xfce Terminal"},
    KnownName{"org.wezfurlong.wezterm", "WezTerm"},
    KnownName{"dev.warp.Warp", "Warp"},
    // Code editors.
    KnownName{"Code", "Visual Studio Code"},
    KnownName{"code", "Visual Studio Code"},
    KnownName{"VSCodium", "VSCodium"},
    KnownName{"vscodium", "VSCodium"},
    KnownName{"Cursor", "Cursor"},
    KnownName{"dev.zed.Zed", "Zed"},
    KnownName{"Sublime_text", "Sublime Text"},
    KnownName{"jetbrains-idea", "IntelliJ IDEA"},
    KnownName{"jetbrains-idea-ce", "IntelliJ IDEA Community Edition"},
    KnownName{"jetbrains-pycharm", "PyCharm"},
    KnownName{"jetbrains-pycharm-ce", "PyCharm Community Edition"},
    KnownName{"org.gnome.Builder", "GNOME Builder"},
    KnownName{"org.kde.kate", "Kate"},
    KnownName{"Emacs", "Emacs"},
    KnownName{"Gvim", "GVim"},
    // Mail clients.
    KnownName{"thunderbird", "Thunderbird"},
    KnownName{"Thunderbird", "Thunderbird"},
    KnownName{"org.gnome.Evolution", "Evolution"},
    KnownName{"org.gnome.Geary", "Geary"},
    KnownName{"org.kde.kmail2", "KMail"},
    // Chat clients.
    KnownName{"Slack", "Slack"},
    KnownName{"slack", "Slack"},
    KnownName{"teams-for-linux", "Teams for Linux"},
    KnownName{"discord", "Discord"},
    KnownName{"org.telegram.desktop", "Telegram"},
    KnownName{"TelegramDesktop", "Telegram"},
    KnownName{"Signal", "Signal"},
    KnownName{"Zulip", "Zulip"},
    KnownName{"Element", "Element"},
    KnownName{"element", "Element"},
    KnownName{"Mattermost", "Mattermost"},
    KnownName{"org.gnome.Fractal", "Fractal"},
    KnownName{"im.dino.Dino", "Dino"},
    KnownName{"org.gnome.Polari", "Polari"},
    KnownName{"Pidgin", "Pidgin"},
    // Note and task applications.
    KnownName{"obsidian", "Obsidian"},
    KnownName{"Logseq", "Logseq"},
    KnownName{"Joplin", "Joplin"},
    KnownName{"org.gnome.Notes", "Notes"},
    KnownName{"org.kde.knotes", "KNotes"},
    KnownName{"org.gnome.Todo", "Endeavour"},
    KnownName{"io.github.alainm23.planify", "Planify"},
    KnownName{"Todoist", "Todoist"},
    KnownName{"todoist", "Todoist"},
};
// clang-format on

}  // namespace

// Takes no object state, so any thread may call it at any time.
std::optional<std::string> KnownApplicationNames::name(std::string_view applicationId) {
    // find_if returns the first row whose id matches; no two rows share an id, so row order does
    // not change the result. The cost grows linearly with the table size.
    const auto* found =
        std::find_if(knownNames.begin(), knownNames.end(),
                     [&](const KnownName& known) { return known.id == applicationId; });
    // An id that differs from every row, even only in case or by a trailing ".desktop", gives
    // nullopt, e.g. "Foo" matches a row "Foo" but not one spelled "foo".
    if (found == knownNames.end()) {
        return std::nullopt;
    }
    // Copied into a std::string so the caller owns the result.
    return std::string(found->name);
}

}  // namespace parlo
