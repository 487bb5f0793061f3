// Arbitrary bytes as a media file: decoding must end in samples or a FileTranscribeError, never
// in a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "core/transcribe/FileTranscribeError.hpp"
#include "core/transcribe/FileTranscriber.hpp"
#include "core/util/UniqueFd.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const parlo::UniqueFd file(memfd_create("fuzz-media", MFD_CLOEXEC));
    if (!file || write(file.get(), data, size) != static_cast<ssize_t>(size)) {
        return 0;
    }
    try {
        parlo::FileTranscriber::decodeToSamples("/proc/self/fd/" + std::to_string(file.get()),
                                                16'000);
    } catch (const parlo::FileTranscribeError&) {
    }
    return 0;
}
