/*
 * Writes the contents to a temporary file beside the target and renames it into place, creating
 * owner-only parent folders first. Each failure becomes a system_error carrying the errno of the
 * call that failed.
 */
#include "core/util/AtomicFile.hpp"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"

namespace parlo {
namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// write may store only part of the buffer or be interrupted; the loop resumes after what was
// written and retries on EINTR.
void writeAll(int fd, std::string_view contents, const std::filesystem::path& path) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno("cannot write", path);
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

void createParentFolders(const std::filesystem::path& folder) {
    if (folder.empty() || std::filesystem::is_directory(folder)) {
        return;
    }
    createParentFolders(folder.parent_path());
    // EEXIST is accepted because another process may create the folder between the check and
    // mkdir.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throwErrno("cannot create folder", folder);
    }
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         mode_t mode) {
    const auto folder = path.parent_path();
    createParentFolders(folder);

    // The temporary sits in the same folder so rename replaces the target in one step; for
    // /a/b.conf it is /a/.b.conf.XXXXXX.
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const UniqueFd file(::mkstemp(pattern.data()));
    if (!file) {
        throwErrno("cannot create a temporary file for", path);
    }
    const std::filesystem::path temporary(pattern);
    try {
        writeAll(file.get(), contents, temporary);
        // mkstemp creates the file as 0600; fchmod sets the requested mode before the file becomes
        // visible under `path`.
        if (::fchmod(file.get(), mode) != 0) {
            throwErrno("cannot set the mode of", temporary);
        }
        // Flushed before the rename so the name never points at contents not yet on disk.
        if (::fsync(file.get()) != 0) {
            throwErrno("cannot flush", temporary);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            throwErrno("cannot replace", path);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Make the rename itself durable; a failure here loses nothing that was promised.
    const UniqueFd directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (directory) {
        ::fsync(directory.get());
    }
}

}  // namespace parlo
