// Arbitrary bytes as a media file: decoding must end in samples or a FileTranscribeError, never
// in a crash, a hang or a leak.
//
// The decode is bounded at 10 seconds of audio rather than file transcription's 3 hours: a few
// kilobytes can legitimately hold hours (a 1 Hz sample rate, FLAC frames of silence), and that
// is seconds of work, not a hang. What is under test is that every input stops at the limit, and
// the cost of reaching it grows with the limit alone.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "core/transcribe/FileTranscribeError.hpp"
#include "core/transcribe/MediaDecoder.hpp"
#include "core/util/UniqueFd.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const parlo::UniqueFd file(memfd_create("fuzz-media", MFD_CLOEXEC));
    if (!file || write(file.get(), data, size) != static_cast<ssize_t>(size)) {
        return 0;
    }
    const parlo::MediaLimits limits{std::chrono::seconds(10), std::chrono::seconds(1)};
    try {
        parlo::MediaDecoder("/proc/self/fd/" + std::to_string(file.get()), limits)
            .decodeAll(16'000);
    } catch (const parlo::FileTranscribeError&) {
    }
    return 0;
}
