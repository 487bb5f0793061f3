/*
 * Creates a uniquely named folder under the system temporary folder when built, and deletes it
 * with its contents when destroyed. Copying is deleted, so only one object removes the folder.
 */
#ifndef PARLO_TESTS_SUPPORT_TEMPDIR_HPP
#define PARLO_TESTS_SUPPORT_TEMPDIR_HPP

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace parlo::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "parlo-test-XXXXXX").string();
        // mkdtemp replaces XXXXXX inside pattern's own buffer, so afterwards pattern holds the
        // created folder's name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        path_ = pattern;
    }
    ~TempDir() {
        // Errors are ignored so that the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // For example, dir / "a.txt" gives a path to the file a.txt inside the folder.
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace parlo::test

#endif
