#ifndef PARLO_TESTS_TOOLS_WHISPERMODELWRITER_HPP
#define PARLO_TESTS_TOOLS_WHISPERMODELWRITER_HPP

#include <filesystem>
#include <string>

#include "tests/tools/GeneratedModelSpec.hpp"

namespace parlo::test {

// Writes valid ggml Whisper model files with seeded random weights, the published mel filters
// (Slaney-style, 16 kHz, n_fft 400), sinusoidal encoder positions and a synthetic vocabulary.
// The same spec always gives the same bytes. Tensors follow the layout of the published files:
// 2-D weights in the matrix type, convolution kernels in f16 (or f32 when the matrix type is
// f32), vectors and position tables in f32.
class WhisperModelWriter {
  public:
    static std::string bytes(const GeneratedModelSpec& spec);
    static void write(const std::filesystem::path& path, const GeneratedModelSpec& spec);
};

}  // namespace parlo::test

#endif
