#ifndef PARLO_TESTS_SUPPORT_WAVBYTES_HPP
#define PARLO_TESTS_SUPPORT_WAVBYTES_HPP

#include <cstdint>
#include <string>

namespace parlo::test {

// The 44-byte header of a PCM WAV file; its sizes say what the caller wants them to, true or not
// (0xFFFFFFFF: a stream of unknown length).
inline std::string wavHeader(std::uint32_t sampleRate, std::uint16_t channels,
                             std::uint16_t bitsPerSample, std::uint32_t dataBytes) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    const std::uint32_t blockAlign = channels * bitsPerSample / 8u;
    bytes += "RIFF";
    put(dataBytes > 0xFFFFFFFFu - 36 ? 0xFFFFFFFFu : dataBytes + 36, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // integer PCM
    put(channels, 2);
    put(sampleRate, 4);
    put(sampleRate * blockAlign, 4);
    put(blockAlign, 2);
    put(bitsPerSample, 2);
    bytes += "data";
    put(dataBytes, 4);
    return bytes;
}

}  // namespace parlo::test

#endif
