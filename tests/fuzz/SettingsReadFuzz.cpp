// Arbitrary bytes as the settings file: reading must end in settings or in the file counted as
// damaged, never in a crash, a hang or a leak; and what was read must write back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "core/settings/SettingsCodec.hpp"
#include "core/settings/SettingsFile.hpp"
#include "core/util/Logger.hpp"
#include "core/util/UniqueFd.hpp"

namespace {

class QuietLogger final : public parlo::Logger {
  public:
    void log(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const parlo::UniqueFd file(memfd_create("fuzz-settings", MFD_CLOEXEC));
    if (!file || write(file.get(), data, size) != static_cast<ssize_t>(size)) {
        return 0;
    }
    // A memfd cannot be renamed, so a damaged file is only logged as one that stays in place.
    QuietLogger logger;
    const parlo::SettingsFile settings("/proc/self/fd/" + std::to_string(file.get()), logger);
    const parlo::SettingsValue::Dictionary values = settings.read().values;
    if (parlo::SettingsCodec::decode(parlo::SettingsCodec::encode(values)) != values) {
        std::abort();  // the settings would change by being saved
    }
    return 0;
}
