#ifndef PARLO_CORE_UPDATE_INSTALLATION_HPP
#define PARLO_CORE_UPDATE_INSTALLATION_HPP

#include <filesystem>
#include <functional>

namespace parlo {

// Where the running Parlo is installed and whether the updater may replace it. Parlo lives in
// PREFIX/bin/parlo. The updater replaces PREFIX only when the user owns it: PREFIX and the folder
// that holds it belong to the current user and are writable (the staging folder goes beside
// PREFIX), and no Debian package owns the executable. Anything else is the package manager's.
struct Installation {
    enum class Kind { userOwned, packageManaged };

    // Whether the package manager lists the file as one of its packages'.
    using PackageOwnership = std::function<bool(const std::filesystem::path& file)>;

    Kind kind = Kind::packageManaged;
    std::filesystem::path prefix;  // empty when the executable is not in a bin folder

    static Installation locate(const std::filesystem::path& executable,
                               const PackageOwnership& ownedByPackage);
    // Asks dpkg (`dpkg-query -S FILE`, started without a shell); false where dpkg is missing.
    static bool ownedByDebianPackage(const std::filesystem::path& file);
};

}  // namespace parlo

#endif
