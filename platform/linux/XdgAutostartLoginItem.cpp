#include "platform/linux/XdgAutostartLoginItem.hpp"

#include <exception>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/util/AtomicFile.hpp"

namespace parlo {
namespace {

constexpr std::string_view kEntryName = "org.parlo.Parlo.desktop";

// The value of `key` in the [Desktop Entry] group of `file`; nullopt when the file or the key is
// missing. Spaces around '=' are allowed by the desktop-entry rules.
std::optional<std::string> entryValue(const std::filesystem::path& file, std::string_view key) {
    std::ifstream in(file);
    std::string line;
    bool inEntryGroup = false;
    while (std::getline(in, line)) {
        if (line.starts_with('[')) {
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inEntryGroup || equals == std::string::npos) {
            continue;
        }
        std::string_view name(line.data(), equals);
        while (name.ends_with(' ')) {
            name.remove_suffix(1);
        }
        if (name != key) {
            continue;
        }
        std::string_view value(line);
        value.remove_prefix(equals + 1);
        while (value.starts_with(' ')) {
            value.remove_prefix(1);
        }
        while (value.ends_with(' ') || value.ends_with('\r')) {
            value.remove_suffix(1);
        }
        return std::string(value);
    }
    return std::nullopt;
}

// Whether the session starts the entry `file`, when it is the one that counts.
bool startsAtLogin(const std::filesystem::path& file) {
    return entryValue(file, "Hidden") != "true" &&
           entryValue(file, "X-GNOME-Autostart-enabled") != "false";
}

bool isEntryFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

std::string entryContents(const std::filesystem::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Parlo\n"
           "Comment=Dictation: type what you say, recognised on your own computer\n"
           "Exec=" +
           XdgAutostartLoginItem::execValue(executable) +
           "\n"
           "Icon=org.parlo.Parlo\n"
           "Terminal=false\n"
           "StartupNotify=false\n";
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::filesystem::path configHome,
                                             std::vector<std::filesystem::path> systemConfigDirs,
                                             std::filesystem::path executable, Logger& logger)
    : entryFile_(std::move(configHome) / "autostart" / kEntryName),
      executable_(std::move(executable)),
      logger_(logger) {
    for (auto& dir : systemConfigDirs) {
        systemEntryFiles_.push_back(std::move(dir) / "autostart" / kEntryName);
    }
}

std::optional<std::filesystem::path> XdgAutostartLoginItem::systemEntry() const {
    for (const auto& file : systemEntryFiles_) {
        if (isEntryFile(file)) {
            return file;
        }
    }
    return std::nullopt;
}

bool XdgAutostartLoginItem::isEnabled() const {
    if (isEntryFile(entryFile_)) {
        return startsAtLogin(entryFile_);
    }
    const auto system = systemEntry();
    return system && startsAtLogin(*system);
}

bool XdgAutostartLoginItem::setEnabled(bool enabled) {
    if (enabled == isEnabled()) {
        return true;
    }
    try {
        if (enabled) {
            writeFileAtomically(entryFile_, entryContents(executable_), 0644);
        } else if (const auto system = systemEntry(); system && startsAtLogin(*system)) {
            // Without a user entry the system's would start Parlo; a hidden one of the same name
            // in the more important folder stops it.
            writeFileAtomically(entryFile_, entryContents(executable_) + "Hidden=true\n", 0644);
        } else {
            std::filesystem::remove(entryFile_);
        }
        return true;
    } catch (const std::exception& error) {
        logger_.log(std::string("Parlo: login item ") + (enabled ? "register" : "unregister") +
                    " failed: " + error.what());
        return false;
    }
}

std::filesystem::path XdgAutostartLoginItem::runningExecutable() {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || path.empty()) {
        return "parlo";  // found through PATH, where an installed Parlo is
    }
    // An update replaces the file while the old program runs; the new file has the same name.
    constexpr std::string_view replaced = " (deleted)";
    if (path.ends_with(replaced)) {
        path.resize(path.size() - replaced.size());
    }
    return path;
}

std::string XdgAutostartLoginItem::execValue(const std::filesystem::path& executable) {
    // First the launcher's own quoting of one argument, then the escapes of a desktop-entry
    // string value on top of it (so a backslash of the quoting is written twice).
    const std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    const std::string& text = executable.native();
    const bool quote = text.find_first_of(reserved) != std::string::npos;
    std::string argument = quote ? "\"" : "";
    for (const char c : text) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            argument += '\\';
        }
        argument += c;
        if (c == '%') {
            argument += '%';  // a lone % would be a field code
        }
    }
    if (quote) {
        argument += '"';
    }
    std::string value;
    for (const char c : argument) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

}  // namespace parlo
