#ifndef PARLO_CORE_UTIL_XDGPATHS_HPP
#define PARLO_CORE_UTIL_XDGPATHS_HPP

#include <filesystem>
#include <vector>

namespace parlo {

// Where Parlo keeps its files, following the XDG base-directory rules. Tests point these elsewhere
// through XDG_CONFIG_HOME and XDG_DATA_HOME.
class XdgPaths {
  public:
    XdgPaths(std::filesystem::path configHome, std::filesystem::path dataHome);

    // XDG_CONFIG_HOME / XDG_DATA_HOME when set to an absolute path, else ~/.config /
    // ~/.local/share.
    static XdgPaths fromEnvironment();

    // The system's configuration folders of XDG_CONFIG_DIRS, most important first, relative
    // entries left out; /etc/xdg when it names none.
    static std::vector<std::filesystem::path> configDirsFromEnvironment();

    const std::filesystem::path& configHome() const { return configHome_; }
    const std::filesystem::path& dataHome() const { return dataHome_; }

    std::filesystem::path settingsFile() const;  // <config>/Parlo/defaults.json
    std::filesystem::path dataFolder() const;    // <data>/Parlo: databases
    std::filesystem::path modelFolder() const;   // <data>/org.parlo.Parlo/whisper-models

  private:
    std::filesystem::path configHome_;
    std::filesystem::path dataHome_;
};

}  // namespace parlo

#endif
