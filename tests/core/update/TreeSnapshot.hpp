#ifndef PARLO_TESTS_CORE_UPDATE_TREESNAPSHOT_HPP
#define PARLO_TESTS_CORE_UPDATE_TREESNAPSHOT_HPP

#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>

#include "core/util/ReadFile.hpp"

namespace parlo::test {

// Everything under a folder: each path with its kind, permissions and content (or link target),
// hidden files included, so that "nothing changed on disk" can be compared.
inline std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        std::string description = std::to_string(status.st_mode) + " ";
        if (entry.is_symlink()) {
            description += "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            description += readWholeFile(entry.path());
        }
        tree[std::filesystem::relative(entry.path(), root).string()] = description;
    }
    return tree;
}

}  // namespace parlo::test

#endif
