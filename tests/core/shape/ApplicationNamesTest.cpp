// Application names from the desktop entries of a made-up data folder.

#include <fstream>

#include <gtest/gtest.h>

#include "core/shape/ApplicationNames.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// Creates any missing folders, then writes the text.
void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Lookup by desktop file id with or without ".desktop", and by an id spelled like the entry's name
// or window class. An entry in a subfolder gets an id with "/" turned into "-". A Name with spaces
// and CRLF line ends is trimmed. Localized names and action names are ignored, as is a Hidden=true
// entry. A file without a [Desktop Entry] group yields nothing.
TEST(ApplicationNames, AnIdMatchesByFileIdWindowClassOrWithoutTheSuffix) {
    test::TempDir dir;
    const auto user = dir / "user/applications";
    const auto system = dir / "system/applications";
    write(system / "org.mozilla.firefox.desktop",
          "[Desktop Entry]\nType=Application\nName=Firefox\nName[de]=Feuerfuchs\n"
          "StartupWMClass=firefox\n[Desktop Action new]\nName=New Window\n");
    write(system / "thunderbird.desktop", "[Desktop Entry]\r\nName = Thunderbird \r\n");
    write(system / "kde/org.kde.kate.desktop", "[Desktop Entry]\nName=Kate\n");
    write(system / "gone.desktop", "[Desktop Entry]\nName=Gone\nHidden=true\n");
    write(system / "mine.desktop", "[Desktop Entry]\nName=System copy\n");
    write(user / "mine.desktop", "[Desktop Entry]\nName=My copy\n");
    write(system / "broken.desktop", "not a desktop entry\n");

    // Folders are searched in the order given, so the first folder's entry wins for the same file
    // id.
    const ApplicationNames names({user, system});
    struct Case {
        const char* id;
        std::optional<std::string> name;
    };
    for (const Case& c : {
             Case{"org.mozilla.firefox", "Firefox"},
             Case{"org.mozilla.firefox.desktop", "Firefox"},
             Case{"Firefox", "Firefox"},  // the window class, as the probe may report it
             Case{"Thunderbird", "Thunderbird"},
             Case{"kde-org.kde.kate", "Kate"},
             Case{"gone", std::nullopt},
             Case{"mine", "My copy"},  // the user's own entry wins
             Case{"broken", std::nullopt},
             Case{"", std::nullopt},
             Case{"com.example.unknown", std::nullopt},
         }) {
        // Each case's id is printed on failure.
        EXPECT_EQ(names.installedName(c.id), c.name) << c.id;
    }
}

// XDG_DATA_HOME comes first, then each XDG_DATA_DIRS entry in order, each with "applications"
// appended. The relative entry is dropped, as the XDG base directory rules require absolute paths.
TEST(ApplicationNames, FoldersFollowTheXdgVariables) {
    const test::ScopedEnvironment data("XDG_DATA_HOME", "/home/u/data");
    const test::ScopedEnvironment dirs("XDG_DATA_DIRS", "/opt/share:relative:/usr/share");
    EXPECT_EQ(
        ApplicationNames::foldersFromEnvironment(),
        (std::vector<std::filesystem::path>{"/home/u/data/applications", "/opt/share/applications",
                                            "/usr/share/applications"}));
}

}  // namespace
}  // namespace parlo
