#ifndef PARLO_CORE_UPDATE_UPDATEARCHIVE_HPP
#define PARLO_CORE_UPDATE_UPDATEARCHIVE_HPP

#include <cstdint>
#include <filesystem>
#include <span>

namespace parlo {

// Unpacks an update archive (a tar file, gzip-, xz- or zstd-compressed) with libarchive, so that
// nothing it holds can reach outside the folder it is unpacked into: every entry must be a plain
// file, a folder or a link, with a relative path without "..", and a link must point inside.
// Permissions keep the owner's bits and lose set-id and write access for others. The archive
// was verified before it comes here; the rules guard against a mistake in publishing too.
class UpdateArchive {
  public:
    struct Limits {
        std::uint64_t totalBytes = std::uint64_t{2} << 30;  // unpacked, over all files
        std::uint64_t entries = 100'000;
    };

    // Unpacks the archive's bytes (the very bytes whose signature was checked) into `folder`,
    // which exists and is empty. Throws UpdateError at the first entry that breaks a rule or a
    // limit; what was unpacked until then stays for the caller to remove.
    static void extract(std::span<const std::uint8_t> archive, const std::filesystem::path& folder,
                        Limits limits);
    static void extract(std::span<const std::uint8_t> archive,
                        const std::filesystem::path& folder) {
        extract(archive, folder, Limits{});
    }
};

}  // namespace parlo

#endif
