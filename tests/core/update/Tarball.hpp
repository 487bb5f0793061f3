/*
 * Builds gzip-compressed tar archives in memory for the installer and updater tests, and views a
 * string's bytes as the span the installer takes. Each TarEntry becomes one libarchive entry, and
 * its type decides whether content is file data or a link target. Nothing is validated, so tests
 * can craft entries with escaping paths, absolute links or FIFOs.
 */
#ifndef PARLO_TESTS_CORE_UPDATE_TARBALL_HPP
#define PARLO_TESTS_CORE_UPDATE_TARBALL_HPP

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

namespace parlo::test {

// One entry of a test archive: a file with its content, a folder, or a link to `content`.
struct TarEntry {
    enum class Type { file, folder, symlink, hardlink, fifo };
    std::string path;
    std::string content;
    Type type = Type::file;
    // Permission bits only; 0644 leaves a file not executable, which the installer test uses for a
    // bin/parlo it must refuse.
    int mode = 0644;
};

// A .tar.gz made in memory with libarchive, entries written exactly as given (no checks).
inline std::string makeTarball(const std::vector<TarEntry>& entries) {
    struct WriterFree {
        void operator()(archive* writer) const { archive_write_free(writer); }
    };
    struct EntryFree {
        void operator()(archive_entry* entry) const { archive_entry_free(entry); }
    };
    std::string out;
    const std::unique_ptr<archive, WriterFree> writer(archive_write_new());
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    // A last block of 1 byte means the final block gets no padding, so the output ends where the
    // written data ends.
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    // Write callback: appends each block to the std::string given as client data and reports every
    // byte as written, so the whole archive lands in out.
    const auto append = [](archive*, void* data, const void* buffer, std::size_t size) {
        static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), size);
        return static_cast<la_ssize_t>(size);
    };
    if (archive_write_open(writer.get(), &out, nullptr, append, nullptr) != ARCHIVE_OK) {
        throw std::runtime_error("cannot write a tarball");
    }
    for (const TarEntry& item : entries) {
        const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), item.path.c_str());
        archive_entry_set_perm(entry.get(), static_cast<mode_t>(item.mode));
        switch (item.type) {
            case TarEntry::Type::file:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
                break;
            case TarEntry::Type::folder:
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                break;
            case TarEntry::Type::symlink:
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_symlink(entry.get(), item.content.c_str());
                break;
            case TarEntry::Type::hardlink:
                // A hard link is written as a regular entry whose link target is content; no data
                // follows it.
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_hardlink(entry.get(), item.content.c_str());
                break;
            case TarEntry::Type::fifo:
                archive_entry_set_filetype(entry.get(), AE_IFIFO);
                break;
        }
        archive_write_header(writer.get(), entry.get());
        // Only non-empty regular files carry a body; links, folders and FIFOs are written as a
        // header alone.
        if (item.type == TarEntry::Type::file && !item.content.empty()) {
            archive_write_data(writer.get(), item.content.data(), item.content.size());
        }
    }
    // Closing flushes the tar end marker and the gzip trailer into out; returning before this
    // would give a truncated archive.
    archive_write_close(writer.get());
    return out;
}

inline std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace parlo::test

#endif
