/*
 * Reads and writes test audio: 16-bit PCM samples from the data chunk of a RIFF WAVE file scaled
 * to floats, the speech fixture from the fixtures folder, and raw float32 files in native byte
 * order.
 */
#include "tests/tools/TestAudio.hpp"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/util/AtomicFile.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/tools/WhisperToolPaths.hpp"

namespace parlo::test {

std::vector<float> TestAudio::readWav(const std::filesystem::path& path) {
    const std::string bytes = readWholeFile(path);
    const auto read32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        throw std::runtime_error("not a WAV file: " + path.string());
    }
    std::size_t at = 12;
    // Walks chunks of an 8-byte header plus payload; a data chunk is taken only if its whole
    // payload fits, and odd sizes skip one pad byte, e.g. a 9-byte chunk advances 18 bytes.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = read32(at + 4);
        if (bytes.compare(at, 4, "data") == 0 && at + 8 + size <= bytes.size()) {
            // The format chunk is not read: the payload is taken as 16-bit samples and an odd
            // trailing byte is dropped.
            std::vector<float> samples(size / 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                std::int16_t v;
                std::memcpy(&v, bytes.data() + at + 8 + 2 * i, 2);
                samples[i] = static_cast<float>(v) / 32768.0f;
            }
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error("no data in " + path.string());
}

std::vector<float> TestAudio::speech() {
    return readWav(std::filesystem::path(kWhisperFixturesFolder) / "speech.wav");
}

void TestAudio::writeFloats(const std::filesystem::path& path, std::span<const float> values) {
    writeFileAtomically(path, {reinterpret_cast<const char*>(values.data()), values.size_bytes()});
}

std::vector<float> TestAudio::readFloats(const std::filesystem::path& path) {
    const std::string bytes = readWholeFile(path);
    // A trailing partial float is ignored: 10 bytes give 2 values.
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

}  // namespace parlo::test
