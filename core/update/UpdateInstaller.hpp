#ifndef PARLO_CORE_UPDATE_UPDATEINSTALLER_HPP
#define PARLO_CORE_UPDATE_UPDATEINSTALLER_HPP

#include <cstdint>
#include <filesystem>
#include <span>

namespace parlo {

// Replaces a user-owned installation with a verified update archive. The archive is unpacked
// into a staging folder beside PREFIX (so on the same file system), which must then hold
// bin/parlo, at its top or inside its one top folder; then the new tree and PREFIX trade places
// in one atomic rename (or, where the file system cannot exchange, PREFIX is moved aside and the
// new tree moved in, moving PREFIX back if that fails), and the old tree is removed. At no moment
// is PREFIX missing or half-written. On any failure PREFIX is as it was and the staging folder
// is gone; UpdateError says why.
class UpdateInstaller {
  public:
    static void install(std::span<const std::uint8_t> archive, const std::filesystem::path& prefix);
};

}  // namespace parlo

#endif
