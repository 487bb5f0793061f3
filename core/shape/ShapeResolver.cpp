#include "core/shape/ShapeResolver.hpp"

#include <array>
#include <utility>

namespace parlo {
namespace {

constexpr std::string_view generic = "generic";

struct KnownApplication {
    std::string_view id;
    std::string_view shape;
};

// Terminals, code editors and AI assistants get "prompt", mail clients "email", chat clients
// "message", note and task applications "list". The first 38 are the macOS bundle identifiers the
// table started with, kept as they were; the rest are the ids the same kinds of applications
// report on a Linux desktop, each with where it comes from.
// clang-format off
constexpr std::array knownApplications{
    KnownApplication{"com.openai.chat", "prompt"},
    KnownApplication{"com.todesktop.230313mzl4w4u92", "prompt"},
    KnownApplication{"com.anthropic.claudefordesktop", "prompt"},
    KnownApplication{"com.perplexity.mac", "prompt"},
    KnownApplication{"com.warp.dev", "prompt"},
    KnownApplication{"com.microsoft.VSCode", "prompt"},
    KnownApplication{"com.exafunction.windsurf", "prompt"},
    KnownApplication{"com.apple.dt.Xcode", "prompt"},
    KnownApplication{"com.apple.Terminal", "prompt"},
    KnownApplication{"com.googlecode.iterm2", "prompt"},
    KnownApplication{"io.alacritty", "prompt"},
    KnownApplication{"co.zeit.hyper", "prompt"},
    KnownApplication{"com.sublimetext.4", "prompt"},
    KnownApplication{"com.jetbrains.intellij", "prompt"},
    KnownApplication{"com.jetbrains.pycharm", "prompt"},
    KnownApplication{"com.apple.mail", "email"},
    KnownApplication{"com.superhuman.electron", "email"},
    KnownApplication{"com.microsoft.Outlook", "email"},
    KnownApplication{"com.readdle.SparkDesktop", "email"},
    KnownApplication{"it.bloop.airmail2", "email"},
    KnownApplication{"com.tinyspeck.slackmacgap", "message"},
    KnownApplication{"com.microsoft.teams2", "message"},
    KnownApplication{"com.apple.MobileSMS", "message"},
    KnownApplication{"com.hnc.Discord", "message"},
    KnownApplication{"com.whatsapp.WhatsApp", "message"},
    KnownApplication{"ru.keepcoder.Telegram", "message"},
    KnownApplication{"org.whispersystems.signal-desktop", "message"},
    KnownApplication{"com.facebook.Messenger", "message"},
    KnownApplication{"com.zulip.zulip-electron", "message"},
    KnownApplication{"com.apple.Notes", "list"},
    KnownApplication{"notion.id", "list"},
    KnownApplication{"com.culturedcode.ThingsMac", "list"},
    KnownApplication{"net.shinyfrog.bear", "list"},
    KnownApplication{"md.obsidian", "list"},
    KnownApplication{"com.apple.reminders", "list"},
    KnownApplication{"com.todoist.mac.Todoist", "list"},
    KnownApplication{"com.omnigroup.OmniFocus3", "list"},
    KnownApplication{"com.omnigroup.OmniFocus4", "list"},

    // Terminals. GTK application ids (GNOME Terminal, Console, Tilix, Ghostty); desktop file ids
    // that Qt sets as the window's application id (Konsole); WM_CLASS classes, which are also the
    // StartupWMClass of each desktop file (the rest).
    KnownApplication{"org.gnome.Terminal", "prompt"},      // GTK id, org.gnome.Terminal.desktop
    KnownApplication{"org.gnome.Console", "prompt"},       // GTK id, org.gnome.Console.desktop
    KnownApplication{"com.gexperts.Tilix", "prompt"},      // GTK id, com.gexperts.Tilix.desktop
    KnownApplication{"com.mitchellh.ghostty", "prompt"},   // GTK id of Ghostty
    KnownApplication{"org.kde.konsole", "prompt"},         // org.kde.konsole.desktop
    KnownApplication{"kitty", "prompt"},                   // WM_CLASS class of kitty
    KnownApplication{"Alacritty", "prompt"},               // WM_CLASS class, StartupWMClass
    KnownApplication{"XTerm", "prompt"},                   // WM_CLASS class of xterm
    KnownApplication{"Terminator", "prompt"},              // WM_CLASS class of terminator
    KnownApplication{"Xfce4-terminal", "prompt"},          // WM_CLASS class of xfce4-terminal
    KnownApplication{"org.wezfurlong.wezterm", "prompt"},  // WM_CLASS class, StartupWMClass
    KnownApplication{"dev.warp.Warp", "prompt"},           // WM_CLASS class, StartupWMClass
    // Code editors.
    KnownApplication{"Code", "prompt"},                  // WM_CLASS class, StartupWMClass=Code
    KnownApplication{"code", "prompt"},                  // desktop file id, code.desktop
    KnownApplication{"VSCodium", "prompt"},              // WM_CLASS class, StartupWMClass
    KnownApplication{"vscodium", "prompt"},              // the same, lower-case in some builds
    KnownApplication{"Cursor", "prompt"},                // WM_CLASS class, StartupWMClass
    KnownApplication{"dev.zed.Zed", "prompt"},           // Zed's application id, StartupWMClass
    KnownApplication{"Sublime_text", "prompt"},          // WM_CLASS class, StartupWMClass
    KnownApplication{"jetbrains-idea", "prompt"},        // WM_CLASS class, StartupWMClass
    KnownApplication{"jetbrains-idea-ce", "prompt"},     // the same, Community Edition
    KnownApplication{"jetbrains-pycharm", "prompt"},     // WM_CLASS class, StartupWMClass
    KnownApplication{"jetbrains-pycharm-ce", "prompt"},  // the same, Community Edition
    KnownApplication{"org.gnome.Builder", "prompt"},     // GTK id, org.gnome.Builder.desktop
    KnownApplication{"org.kde.kate", "prompt"},          // org.kde.kate.desktop
    KnownApplication{"Emacs", "prompt"},                 // WM_CLASS class of GNU Emacs
    KnownApplication{"Gvim", "prompt"},                  // WM_CLASS class of gvim

    // Mail clients.
    KnownApplication{"thunderbird", "email"},          // WM_CLASS class, StartupWMClass
    KnownApplication{"Thunderbird", "email"},          // the same in older releases
    KnownApplication{"org.gnome.Evolution", "email"},  // GTK id, org.gnome.Evolution.desktop
    KnownApplication{"org.gnome.Geary", "email"},      // GTK id, org.gnome.Geary.desktop
    KnownApplication{"org.kde.kmail2", "email"},       // org.kde.kmail2.desktop

    // Chat clients.
    KnownApplication{"Slack", "message"},                 // WM_CLASS class, StartupWMClass
    KnownApplication{"slack", "message"},                 // desktop file id, slack.desktop
    KnownApplication{"teams-for-linux", "message"},       // WM_CLASS class, StartupWMClass
    KnownApplication{"discord", "message"},               // WM_CLASS class, StartupWMClass
    KnownApplication{"org.telegram.desktop", "message"},  // org.telegram.desktop.desktop
    KnownApplication{"TelegramDesktop", "message"},       // WM_CLASS class, StartupWMClass
    KnownApplication{"Signal", "message"},                // WM_CLASS class, StartupWMClass
    KnownApplication{"Zulip", "message"},                 // WM_CLASS class, StartupWMClass
    KnownApplication{"Element", "message"},               // WM_CLASS class, StartupWMClass
    KnownApplication{"element", "message"},               // the same, lower-case in newer builds
    KnownApplication{"Mattermost", "message"},            // WM_CLASS class, StartupWMClass
    KnownApplication{"org.gnome.Fractal", "message"},     // GTK id, org.gnome.Fractal.desktop
    KnownApplication{"im.dino.Dino", "message"},          // GTK id, im.dino.Dino.desktop
    KnownApplication{"org.gnome.Polari", "message"},      // GTK id, org.gnome.Polari.desktop
    KnownApplication{"Pidgin", "message"},                // WM_CLASS class of pidgin

    // Note and task applications.
    KnownApplication{"obsidian", "list"},                    // WM_CLASS class, StartupWMClass
    KnownApplication{"Logseq", "list"},                      // WM_CLASS class, StartupWMClass
    KnownApplication{"Joplin", "list"},                      // WM_CLASS class, StartupWMClass
    KnownApplication{"org.gnome.Notes", "list"},             // GTK id, org.gnome.Notes.desktop
    KnownApplication{"org.kde.knotes", "list"},              // org.kde.knotes.desktop
    KnownApplication{"org.gnome.Todo", "list"},              // GTK id, org.gnome.Todo.desktop
    KnownApplication{"io.github.alainm23.planify", "list"},  // GTK id of Planify
    KnownApplication{"Todoist", "list"},                     // WM_CLASS class, StartupWMClass
    KnownApplication{"todoist", "list"},                     // the same in other builds
};
// clang-format on

}  // namespace

std::string ShapeResolver::shapeForBundleID(const std::optional<std::string>& bundleID) const {
    if (!bundleID) {
        return std::string(generic);
    }
    const auto overrides = allOverrides();
    if (const auto chosen = overrides.find(*bundleID); chosen != overrides.end()) {
        return chosen->second;
    }
    const auto& table = allDefaults();
    if (const auto known = table.find(*bundleID); known != table.end()) {
        return known->second;
    }
    return std::string(generic);
}

void ShapeResolver::setOverride(std::string_view shapeID, std::string_view bundleID) {
    auto overrides = allOverrides();
    overrides[std::string(bundleID)] = std::string(shapeID);
    writeOverrides(overrides);
}

void ShapeResolver::removeOverride(std::string_view bundleID) {
    auto overrides = allOverrides();
    overrides.erase(std::string(bundleID));
    writeOverrides(overrides);
}

void ShapeResolver::removeOverridesUsing(std::string_view shapeID) {
    auto overrides = allOverrides();
    if (std::erase_if(overrides, [shapeID](const auto& entry) { return entry.second == shapeID; }) >
        0) {
        writeOverrides(overrides);
    }
}

std::map<std::string, std::string> ShapeResolver::allOverrides() const {
    return defaults_.dictionary(userDefaultsKey);
}

const std::map<std::string, std::string, std::less<>>& ShapeResolver::allDefaults() {
    static const std::map<std::string, std::string, std::less<>> table = [] {
        std::map<std::string, std::string, std::less<>> result;
        for (const KnownApplication& application : knownApplications) {
            result.emplace(application.id, application.shape);
        }
        return result;
    }();
    return table;
}

void ShapeResolver::writeOverrides(const std::map<std::string, std::string>& overrides) {
    if (overrides.empty()) {
        defaults_.remove(userDefaultsKey);
        return;
    }
    SettingsValue::Dictionary stored;
    for (const auto& [bundleID, shapeID] : overrides) {
        stored.emplace(bundleID, shapeID);
    }
    defaults_.set(userDefaultsKey, std::move(stored));
}

}  // namespace parlo
