/*
 * Builds two lower-cased lookup tables from XDG desktop entries: desktop file id to Name, and
 * StartupWMClass to Name. The constructor walks the folders in the order given. read() derives
 * each .desktop file's id from its path below the folder and skips ids already seen, so the first
 * folder to supply an id wins. parse() keeps only the [Desktop Entry] group and drops entries with
 * no Name or marked Hidden. installedName() tries the id, then the id with ".desktop", then the
 * window class.
 */
#include "core/shape/ApplicationNames.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

namespace fs = std::filesystem;

// 1 << 20 bytes is 1 MiB.
constexpr std::uintmax_t largestEntry = 1 << 20;  // desktop entries are small; skip anything else

std::string lowered(std::string_view text) {
    return UnicodeText::lowercased(text);
}

struct Entry {
    std::string name;
    std::string windowClass;
    bool hidden = false;
};

// The unlocalised Name and StartupWMClass of the [Desktop Entry] group.
std::optional<Entry> parse(const fs::path& file) {
    std::ifstream input(file);
    if (!input) {
        return std::nullopt;
    }
    Entry entry;
    bool inMainGroup = false;
    std::string line;
    while (std::getline(input, line)) {
        // Drops the carriage return left by CRLF line endings.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with('[')) {
            // Every group header resets the flag; only the exact "[Desktop Entry]" sets it, so
            // keys from any later group are ignored.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string_view key =
            UnicodeText::trimWhitespace(std::string_view(line).substr(0, equals));
        const std::string value(
            UnicodeText::trimWhitespace(std::string_view(line).substr(equals + 1)));
        // Only the bare "Name" key matches, so localised keys such as "Name[de]" are passed over;
        // a repeated key overwrites the earlier value.
        if (key == "Name") {
            entry.name = value;
        } else if (key == "StartupWMClass") {
            entry.windowClass = value;
        } else if (key == "Hidden") {
            // Only the exact text "true" hides an entry.
            entry.hidden = value == "true";
        }
    }
    if (entry.name.empty() || entry.hidden) {
        return std::nullopt;
    }
    return entry;
}

fs::path dataHome() {
    const char* configured = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, falling back to $HOME/.local/share.
    if (configured != nullptr && fs::path(configured).is_absolute()) {
        return configured;
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "") / ".local/share";
}

}  // namespace

ApplicationNames::ApplicationNames(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        read(folder);
    }
}

std::vector<fs::path> ApplicationNames::foldersFromEnvironment() {
    std::vector<fs::path> folders{dataHome() / "applications"};
    const char* configured = std::getenv("XDG_DATA_DIRS");
    // An empty variable counts as unset.
    std::string_view dirs = configured != nullptr && *configured != '\0'
                                ? std::string_view(configured)
                                : std::string_view("/usr/local/share:/usr/share");
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const fs::path dir(dirs.substr(0, colon));
        // Relative entries are skipped, and so are the empty paths that "::" or a trailing colon
        // produce.
        if (dir.is_absolute()) {
            folders.push_back(dir / "applications");
        }
        // The last segment has no colon, which ends the loop.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return folders;
}

void ApplicationNames::read(const fs::path& folder) {
    std::error_code error;
    fs::recursive_directory_iterator files(folder, fs::directory_options::skip_permission_denied,
                                           error);
    for (; !error && files != fs::recursive_directory_iterator(); files.increment(error)) {
        const fs::path& file = files->path();
        if (file.extension() != ".desktop" || !files->is_regular_file(error) ||
            files->file_size(error) > largestEntry) {
            continue;
        }
        // The desktop file id: the path below the folder, with '/' for '-'.
        std::string id = fs::relative(file, folder, error).string();
        // E.g. folder/kde/foo.desktop gives the id "kde-foo.desktop".
        std::replace(id.begin(), id.end(), '/', '-');
        id = lowered(id);
        if (namesById_.contains(id)) {
            continue;  // an earlier folder has it
        }
        if (const auto entry = parse(file)) {
            namesById_.emplace(id, entry->name);
            if (!entry->windowClass.empty()) {
                // emplace keeps an existing entry, so when several entries share a window class,
                // the first one read names it.
                namesByClass_.emplace(lowered(entry->windowClass), entry->name);
            }
        }
    }
}

std::optional<std::string> ApplicationNames::installedName(std::string_view applicationId) const {
    // Trims and lowers the input, e.g. " Foo.Bar " becomes "foo.bar", then tries "foo.bar" and
    // "foo.bar.desktop" before the window-class table.
    const std::string id = lowered(UnicodeText::trimWhitespace(applicationId));
    if (id.empty()) {
        return std::nullopt;
    }
    for (const std::string& candidate : {id, id + ".desktop"}) {
        if (const auto found = namesById_.find(candidate); found != namesById_.end()) {
            return found->second;
        }
    }
    if (const auto found = namesByClass_.find(id); found != namesByClass_.end()) {
        return found->second;
    }
    return std::nullopt;
}

}  // namespace parlo
