#ifndef PARLO_TESTS_TOOLS_GENERATEDMODELSPEC_HPP
#define PARLO_TESTS_TOOLS_GENERATEDMODELSPEC_HPP

#include <cstdint>

#include "core/whisper/GgmlType.hpp"
#include "core/whisper/WhisperHyperParameters.hpp"

namespace parlo::test {

// What the model writer generates: the sizes of a Whisper model, the type of its large matrices,
// the seed of its random weights, and its synthetic vocabulary (text tokens and languages; the
// vocabulary size follows from them).
struct GeneratedModelSpec {
    WhisperHyperParameters hyper;  // vocabularySize and fileType are filled in by the writer
    GgmlType matrixType = GgmlType::f16;
    std::uint64_t seed = 1;
    std::int32_t textTokens = 300;
    std::int32_t languages = 3;

    // The published tiny and base shapes (multilingual, 51865 tokens).
    static GeneratedModelSpec tiny(GgmlType type);
    static GeneratedModelSpec base(GgmlType type);
    // The published large-v3-turbo shape: 128 mel bins, 32 encoder layers and 4 decoder layers of
    // 1280, 20 heads, 51866 tokens (100 languages). About 570 MB in q5_0.
    static GeneratedModelSpec largeV3Turbo(GgmlType type);
    // large-v3: the same with 32 decoder layers. About 1.08 GB in q5_0.
    static GeneratedModelSpec largeV3(GgmlType type);
    // A small model for fast tests: 2 layers of 64, a 1.28 s window, 1812 tokens.
    static GeneratedModelSpec small(GgmlType type);
    // One layer of 96 with a 6 s window: its matrices and attention span several of the panels
    // and query blocks the engine works in.
    static GeneratedModelSpec wide(GgmlType type);
    // The smallest model the reader accepts with quantised matrices, for fuzzing seeds.
    static GeneratedModelSpec micro(GgmlType type);

    std::int32_t vocabularySize() const;
};

}  // namespace parlo::test

#endif
