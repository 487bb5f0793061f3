#ifndef PARLO_CORE_SHAPE_APPLICATIONNAMES_HPP
#define PARLO_CORE_SHAPE_APPLICATIONNAMES_HPP

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlo {

// The names people know installed applications by, from their desktop entries: an application
// id (what the focused-window probe reports, see WorkspaceAppContext) matches an entry by its
// desktop file id ("org.mozilla.firefox.desktop"), by that id without ".desktop", or by the
// entry's StartupWMClass (the window class), ignoring case. The folders are read once, when the
// object is made; earlier folders win, as the XDG rules say.
class ApplicationNames {
  public:
    explicit ApplicationNames(const std::vector<std::filesystem::path>& folders);

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications (with the XDG
    // defaults when unset).
    static std::vector<std::filesystem::path> foldersFromEnvironment();

    // The entry's Name, nullopt when no installed application matches.
    std::optional<std::string> installedName(std::string_view applicationId) const;

    // The desktop entries found, by desktop file id, for "Choose App…" and tests.
    const std::map<std::string, std::string>& entries() const { return namesById_; }

  private:
    void read(const std::filesystem::path& folder);

    std::map<std::string, std::string> namesById_;     // lower-cased file id → Name
    std::map<std::string, std::string> namesByClass_;  // lower-cased StartupWMClass → Name
};

}  // namespace parlo

#endif
