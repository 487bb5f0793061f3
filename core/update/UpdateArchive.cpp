/*
 * Streams a compressed tar from memory through a libarchive reader into a disk writer, checking
 * each entry before its header is written. insidePath cleans each entry's path, which is then
 * rewritten to an absolute path under the canonical folder. Hard link targets are rewritten the
 * same way. Symbolic link targets are kept as they are once linkStaysInside accepts them. The
 * entry count and file sizes are checked against Limits as headers arrive, so a breach stops
 * before that entry's data is written.
 */
#include "core/update/UpdateArchive.hpp"

#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include "core/update/UpdateError.hpp"

namespace parlo {
namespace {

struct ReaderFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterFree {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

[[noreturn]] void refuse(const std::string& why) {
    throw UpdateError("The update archive cannot be installed: " + why + ".");
}

// The entry's path as a relative path without "." parts, or nullopt when it is absolute or
// climbs out with "..".
std::optional<std::filesystem::path> insidePath(std::string_view text) {
    const std::filesystem::path path(text);
    // Example: "./bin//parlo" gives "bin/parlo" and "." gives an empty path. "a/../b" is refused
    // even though it stays inside, because any ".." is refused.
    if (path.is_absolute() || path.has_root_name()) {
        return std::nullopt;
    }
    std::filesystem::path clean;
    for (const auto& part : path) {
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            clean /= part;
        }
    }
    return clean;
}

// Whether a symbolic link at `entry` with this target stays inside the folder.
bool linkStaysInside(const std::filesystem::path& entry, std::string_view target) {
    const std::filesystem::path link(target);
    if (target.empty() || link.is_absolute()) {
        return false;
    }
    // depth counts folders below the target folder along the walk from the entry's own folder and
    // may never drop below zero. For entry "bin/parlo" with target "../lib/x", the walk bin, ..,
    // lib, x reaches 1, 0, 1, 2 and is accepted. Target "../../x" reaches -1 and is refused.
    int depth = 0;
    for (const auto& part : entry.parent_path() / link) {
        if (part == "..") {
            if (--depth < 0) {
                return false;
            }
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
    }
    return true;
}

void check(int status, archive* handle, std::string_view step) {
    // ARCHIVE_OK and ARCHIVE_WARN pass, as do byte counts from the data calls; ARCHIVE_FAILED and
    // ARCHIVE_FATAL refuse with libarchive's message.
    if (status < ARCHIVE_WARN) {
        const char* detail = archive_error_string(handle);
        refuse(std::string(step) + " (" + (detail != nullptr ? detail : "unknown error") + ")");
    }
}

}  // namespace

void UpdateArchive::extract(std::span<const std::uint8_t> bytes,
                            const std::filesystem::path& folder, Limits limits) {
    const std::unique_ptr<archive, ReaderFree> reader(archive_read_new());
    const std::unique_ptr<archive, WriterFree> writer(archive_write_disk_new());
    if (!reader || !writer) {
        throw UpdateError("Parlo could not start unpacking the update.");
    }
    archive* const in = reader.get();
    archive* const out = writer.get();
    archive_read_support_format_tar(in);
    archive_read_support_filter_gzip(in);
    archive_read_support_filter_xz(in);
    archive_read_support_filter_zstd(in);
    // libarchive's own guards as a second line behind the checks below; paths are made absolute
    // under the folder here, so its check for absolute paths cannot be used. The folder's own
    // path is resolved, since no part of a written path may be a symbolic link.
    archive_write_disk_set_options(
        out, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                 ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
    std::error_code error;
    // A missing folder throws here, before any byte of the archive is read.
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error) {
        throw UpdateError("Parlo could not prepare the update (" + error.message() + ").");
    }
    check(archive_read_open_memory(in, bytes.data(), bytes.size()), in, "it is not readable");

    std::uint64_t total = 0;
    std::uint64_t entries = 0;
    archive_entry* entry = nullptr;
    while (true) {
        const int status = archive_read_next_header(in, &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        check(status, in, "it is damaged");
        // Skipped entries such as "./" count too, so the limit is on headers read, not on files
        // written.
        if (++entries > limits.entries) {
            refuse("it holds too many files");
        }
        const char* rawName = archive_entry_pathname(entry);
        const std::string name = rawName != nullptr ? rawName : "";
        const auto relative = insidePath(name);
        if (!relative) {
            refuse("the path \"" + name + "\" leads outside its folder");
        }
        if (relative->empty()) {
            continue;  // the archive's "./" itself
        }
        const char* hardlink = archive_entry_hardlink(entry);
        const mode_t type = archive_entry_filetype(entry);
        if (hardlink != nullptr) {
            const auto target = insidePath(hardlink);
            if (!target || target->empty()) {
                refuse("the link \"" + name + "\" points outside its folder");
            }
            // Made absolute under the root like the entry's own path, so the writer links to the
            // file already unpacked there.
            archive_entry_set_hardlink(entry, (root / *target).c_str());
        } else if (type == AE_IFLNK) {
            // The target is written unchanged and stays relative, so it resolves the same wherever
            // the folder later lies.
            const char* target = archive_entry_symlink(entry);
            if (!linkStaysInside(*relative, target != nullptr ? target : "")) {
                refuse("the link \"" + name + "\" points outside its folder");
            }
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            refuse("\"" + name + "\" is neither a file, a folder nor a link");
        }
        // Only regular files with their own data add to the total, since a hard link shares its
        // target's bytes. The size is the header's own figure, with a negative value counted as
        // zero.
        if (type == AE_IFREG && hardlink == nullptr) {
            total += static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry)));
            if (total > limits.totalBytes) {
                refuse("it unpacks to more than " + std::to_string(limits.totalBytes) + " bytes");
            }
        }
        // Keeps the owner's bits and read and execute for group and others; 04775 becomes 0755.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        archive_entry_set_pathname(entry, (root / *relative).c_str());
        check(archive_write_header(out, entry), out, "\"" + name + "\" could not be written");
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        while (true) {
            const int read = archive_read_data_block(in, &block, &size, &offset);
            if (read == ARCHIVE_EOF) {
                break;
            }
            check(read, in, "it is damaged");
            check(static_cast<int>(archive_write_data_block(out, block, size, offset)), out,
                  "\"" + name + "\" could not be written");
        }
        check(archive_write_finish_entry(out), out, "\"" + name + "\" could not be written");
    }
    // Closing the writer can still fail, and it is checked like every other step.
    check(archive_write_close(out), out, "it could not be written");
}

}  // namespace parlo
