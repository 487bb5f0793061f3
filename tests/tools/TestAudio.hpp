#ifndef PARLO_TESTS_TOOLS_TESTAUDIO_HPP
#define PARLO_TESTS_TOOLS_TESTAUDIO_HPP

#include <filesystem>
#include <span>
#include <vector>

namespace parlo::test {

// Sample files of the Whisper tests.
class TestAudio {
  public:
    // The samples of a 16-bit PCM mono WAV file as floats in -1…1.
    static std::vector<float> readWav(const std::filesystem::path& path);
    // The espeak-ng speech fixture (16 kHz mono, 3.75 s).
    static std::vector<float> speech();

    // Raw native float32 files, as the reference script reads and writes them.
    static void writeFloats(const std::filesystem::path& path, std::span<const float> values);
    static std::vector<float> readFloats(const std::filesystem::path& path);
};

}  // namespace parlo::test

#endif
