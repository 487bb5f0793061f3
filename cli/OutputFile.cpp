/*
 * Checks the `-o` destination of a transcription before any work is done, and later writes the
 * text there. `prepare` sorts the path into one of three kinds. An existing regular file, reached
 * through links if needed, is replaced atomically with its own permission bits. Another existing
 * file, such as a device or pipe, is written through. A missing path becomes a new file with the
 * given mode. Refused means the destination cannot be right, and std::runtime_error from
 * cannotWrite means it cannot be written. `write` then acts on the recorded kind.
 */
#include "cli/OutputFile.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/AtomicFile.hpp"
#include "core/util/UniqueFd.hpp"

namespace parlo {
namespace {

namespace fs = std::filesystem;

// For example: "cannot write to out.txt (Permission denied)".
[[noreturn]] void cannotWrite(const fs::path& path, const std::string& why) {
    throw std::runtime_error("cannot write to " + path.string() + " (" + why + ")");
}

// `named` goes into the message and `path` is what is checked, so a file reached through a link is
// reported as the user typed it.
void requireWritable(const fs::path& named, const fs::path& path, int mode) {
    if (::access(path.c_str(), mode) != 0) {
        cannotWrite(named, std::strerror(errno));
    }
}

}  // namespace

OutputFile OutputFile::prepare(const fs::path& output, const fs::path& input, mode_t newFileMode) {
    const std::string text = output.string();
    std::error_code error;
    // A trailing slash refuses even a path that does not exist yet, e.g. `-o notes/`. The error
    // code keeps is_directory from throwing on a missing path.
    if (text.empty() || text.back() == '/' || fs::is_directory(output, error)) {
        throw Refused(text + " is a folder; name the file to write the text to");
    }
    const fs::file_status status = fs::status(output, error);  // follows links
    if (fs::exists(status)) {
        // equivalent compares the files themselves, so the input is caught under another spelling
        // or through a link.
        if (fs::equivalent(output, input, error)) {
            throw Refused(text + " is the file being transcribed; choose another output");
        }
        if (fs::is_regular_file(status)) {
            // Resolving links here means the atomic replacement acts on the real file and leaves
            // the link in place.
            const fs::path target = fs::canonical(output, error);
            if (error) {
                cannotWrite(output, error.message());
            }
            requireWritable(output, target, W_OK);
            requireWritable(output, target.parent_path(), W_OK | X_OK);  // for the rename
            struct stat info {};
            ::stat(target.c_str(), &info);
            // The low twelve bits keep the permission, setuid, setgid and sticky bits, so a 0600
            // file stays 0600 after being replaced.
            return {output, target, Kind::replace, static_cast<mode_t>(info.st_mode & 07777)};
        }
        // A device or pipe is written in place, so only write permission on it is needed.
        requireWritable(output, output, W_OK);
        return {output, output, Kind::writeThrough, newFileMode};
    }
    // The target did not exist, but the name itself is a link, so it points nowhere. This is a
    // write failure (1), not a refusal.
    if (fs::is_symlink(fs::symlink_status(output, error))) {
        cannotWrite(output, "it is a link to a file that does not exist");
    }
    // A new file: the nearest folder that exists must let us create what is missing.
    fs::path folder = fs::absolute(output, error).parent_path();
    // For /home/u/a/b/out.txt where `a` is missing, the walk stops at /home/u. It never climbs
    // past the root.
    while (!folder.empty() && !fs::exists(folder, error) && folder != folder.root_path()) {
        folder = folder.parent_path();
    }
    // This triggers when the nearest existing ancestor is a file, e.g. `-o notes.txt/out.txt` with
    // notes.txt present.
    if (!fs::is_directory(folder, error)) {
        cannotWrite(output, folder.string() + " is not a folder");
    }
    requireWritable(output, folder, W_OK | X_OK);
    return {output, output, Kind::create, newFileMode};
}

void OutputFile::write(std::string_view text) const {
    if (kind_ != Kind::writeThrough) {
        try {
            // Both create and replace go through the atomic write. Its system_error becomes a
            // runtime_error that names the user's path.
            writeFileAtomically(target_, text, mode_);
        } catch (const std::system_error& error) {
            cannotWrite(named_, error.code().message());
        }
        return;
    }
    // There is no O_CREAT because write-through is chosen only for something that already exists.
    // O_TRUNC drops what it held.
    const UniqueFd file(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!file) {
        cannotWrite(named_, std::strerror(errno));
    }
    // A short write leaves the rest for another pass and EINTR retries. A zero count is treated as
    // a failure so the loop cannot spin.
    while (!text.empty()) {
        const ssize_t written = ::write(file.get(), text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            cannotWrite(named_, std::strerror(errno));
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace parlo
