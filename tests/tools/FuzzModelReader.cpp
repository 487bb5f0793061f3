// libFuzzer entry: any byte string either parses into a usable model or is rejected with
// WhisperModelError; nothing else may happen (crash, sanitizer report, other exception).
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/whisper/WhisperModel.hpp"
#include "core/whisper/WhisperModelError.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    try {
        const parlo::WhisperModel model(parlo::WhisperModelFile::parse(bytes));
        static_cast<void>(model.vocabulary().size());
    } catch (const parlo::WhisperModelError&) {
    }
    return 0;
}
