/*
 * Checks the parsing of generated ggml Whisper model files, and the vocabulary and file-mapping
 * code it relies on. WhisperModelWriter produces a small model in a chosen tensor type. Parsing it
 * from a string through parseModel, or loading it from disk through WhisperModel::load, yields
 * hyperparameters, mel filters, layer weights and a vocabulary. Quantized weights are dequantized
 * and compared with the f32 reference built from the same seeded weights. Vocabulary layouts are
 * checked for the synthetic model and for three fixed sizes, and MappedFile is checked on empty,
 * missing and directory paths.
 */
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/Dequantize.hpp"
#include "core/whisper/MappedFile.hpp"
#include "core/whisper/WhisperModel.hpp"
#include "core/whisper/WhisperModelError.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

namespace parlo {
namespace {

using test::GeneratedModelSpec;
using test::WhisperModelWriter;

// Views the string's storage as bytes without copying, so the span is valid only while the string
// lives unchanged.
std::span<const std::byte> asBytes(const std::string& s) {
    return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

// The model views `bytes`, which must outlive it.
WhisperModel parseModel(const std::string& bytes) {
    return WhisperModel(WhisperModelFile::parse(asBytes(bytes)));
}

// Expands all rows times columns elements to float, whatever the storage type, so that matrices of
// different types compare value by value.
std::vector<float> rowsOf(const WeightMatrix& m) {
    std::vector<float> values(static_cast<std::size_t>(m.rows * m.columns));
    dequantizeValues(m.type, m.data.data(), values.size(), values.data());
    return values;
}

TEST(WhisperModelFile, ReadsEveryTensorTypeOfAGeneratedModelFromAMappedFile) {
    const test::TempDir dir;
    const std::string referenceBytes =
        WhisperModelWriter::bytes(GeneratedModelSpec::small(GgmlType::f32));
    const auto reference = parseModel(referenceBytes);
    const auto exact = rowsOf(reference.weights().encoderLayers[1].mlpUp.weight);
    // The largest magnitude in the reference scales the tolerances below, because quantization
    // error grows with the size of the values being stored.
    double largest = 0;
    for (const float v : exact) {
        largest = std::max(largest, std::fabs(double{v}));
    }

    // Each type reproduces the same seeded weights within its own precision.
    const std::vector<std::pair<GgmlType, double>> types = {{GgmlType::f16, 1e-3 * largest},
                                                            {GgmlType::q8_0, largest / 127.0},
                                                            {GgmlType::q5_0, largest / 15.0}};
    // q8_0 stores multiples of a block scale no larger than largest / 127, so its error stays
    // within that step. The coarser five-bit q5_0 gets largest / 15, and f16 is held to a relative
    // 1e-3.
    for (const auto& [type, tolerance] : types) {
        SCOPED_TRACE(std::string(nameOf(type)));
        const auto path = dir / (std::string(nameOf(type)) + ".bin");
        WhisperModelWriter::write(path, GeneratedModelSpec::small(type));
        // Loaded through the file mapping, unlike the reference, which is parsed from a string.
        const auto model = WhisperModel::load(path);

        const auto& h = model.hyperParameters();
        // fileType is copied from the model itself, so only the remaining fields are compared.
        EXPECT_EQ(h, (WhisperHyperParameters{1812, 64, 64, 2, 2, 64, 64, 2, 2, 80, h.fileType}));
        EXPECT_EQ(model.melFilters().size(), 80u * 201u);
        EXPECT_EQ(model.weights().encoderLayers.size(), 2u);
        EXPECT_EQ(model.weights().decoderLayers.size(), 2u);
        EXPECT_EQ(model.weights().tokenEmbedding.type, type);
        // conv1 stays f16 whatever type the rest of the model is written in.
        EXPECT_EQ(model.weights().conv1.weight.type, GgmlType::f16);
        EXPECT_EQ(model.fileSize(), std::filesystem::file_size(path));

        const auto values = rowsOf(model.weights().encoderLayers[1].mlpUp.weight);
        ASSERT_EQ(values.size(), exact.size());
        double worst = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            worst = std::max(worst, std::fabs(double{values[i]} - exact[i]));
        }
        EXPECT_LE(worst, tolerance);
        // A nonzero error shows the weights really went through the lossy type instead of being
        // stored exactly.
        EXPECT_GT(worst, 0.0);
    }
}

// In the generated vocabulary, text token ids equal byte values (32 is a space, 65 is 'A').
// endOfText follows the 300 text tokens, and the timestamp tokens fill the end of the table.
TEST(WhisperModelFile, SyntheticVocabularyLaysOutTheSpecialTokensAfterTheTextTokens) {
    const std::string bytes = WhisperModelWriter::bytes(GeneratedModelSpec::small(GgmlType::f16));
    const auto model = parseModel(bytes);
    const auto& v = model.vocabulary();
    EXPECT_TRUE(v.multilingual());
    EXPECT_EQ(v.endOfText, 300);
    EXPECT_EQ(v.startOfTranscript, 301);
    // Languages follow startOfTranscript in order: en 302, zh 303, de 304.
    EXPECT_EQ(v.languageCode(302), "en");
    EXPECT_EQ(v.languageToken("de"), 304);
    EXPECT_EQ(v.languageToken("fr"), std::nullopt);  // only three languages: en, zh, de
    EXPECT_EQ(v.transcribe, 306);
    EXPECT_EQ(v.noTimestamps, 310);
    EXPECT_EQ(v.firstTimestamp + WhisperVocabulary::kTimestampCount, v.size());
    EXPECT_EQ(v.find(" "), 32);
    EXPECT_EQ(v.bytesOf(65), "A");
    // Special tokens carry no bytes.
    EXPECT_EQ(v.bytesOf(v.endOfText), "");
}

TEST(WhisperVocabularyLayout, PublishedVocabularySizes) {
    struct Case {
        std::int32_t size;
        bool multilingual;
        WhisperToken endOfText, transcribe, noSpeech, noTimestamps, firstTimestamp;
        int languages;
    };
    for (const auto& c : {Case{51864, false, 50256, 50358, 50361, 50362, 50363, 99},
                          Case{51865, true, 50257, 50359, 50362, 50363, 50364, 99},
                          Case{51866, true, 50257, 50360, 50363, 50364, 50365, 100}}) {
        SCOPED_TRACE(c.size);
        // With no token strings given, the size alone decides the special-token layout.
        const WhisperVocabulary v({}, c.size);
        EXPECT_EQ(v.multilingual(), c.multilingual);
        EXPECT_EQ(v.endOfText, c.endOfText);
        EXPECT_EQ(v.startOfTranscript, c.endOfText + 1);
        EXPECT_EQ(v.transcribe, c.transcribe);
        EXPECT_EQ(v.noSpeech, c.noSpeech);
        EXPECT_EQ(v.noTimestamps, c.noTimestamps);
        EXPECT_EQ(v.firstTimestamp, c.firstTimestamp);
        EXPECT_EQ(v.languageCount(), c.languages);
    }
    EXPECT_EQ(WhisperVocabulary({}, 51866).languageToken("yue"), 50358);
}

TEST(WhisperVocabularyLayout, FindsTheFirstTokenWithTheBytes) {
    const std::vector<std::string_view> tokens = {"b", "a", "", "a", "ab", " a"};
    // Six text tokens, so endOfText is 6; the rest of the size holds the special and timestamp
    // tokens.
    const WhisperVocabulary v(tokens, 6 + 2 + 6 + WhisperVocabulary::kTimestampCount);
    EXPECT_EQ(v.endOfText, 6);
    // "a" is both token 1 and token 3, and find returns the lower id.
    EXPECT_EQ(v.find("a"), 1);
    EXPECT_EQ(v.find("ab"), 4);
    EXPECT_EQ(v.find(" a"), 5);
    // The empty string is a real text token here, id 2, and is found like any other.
    EXPECT_EQ(v.find(""), 2);
    EXPECT_EQ(v.find("c"), std::nullopt);
    EXPECT_EQ(v.find("aa"), std::nullopt);
    EXPECT_EQ(v.bytesOf(0), "b");
    EXPECT_EQ(v.bytesOf(4), "ab");
    EXPECT_EQ(v.bytesOf(6), "");
    // Special and out-of-range ids give empty bytes instead of failing.
    EXPECT_EQ(v.bytesOf(-1), "");
}

TEST(MappedFile, MapsEmptyFilesAndReportsMissingOnes) {
    const test::TempDir dir;
    std::ofstream(dir / "empty").flush();
    // An empty file maps to an empty span, but parsing it as a model fails with WhisperModelError,
    // not a system error.
    EXPECT_TRUE(MappedFile(dir / "empty").bytes().empty());
    EXPECT_THROW(MappedFile(dir / "missing"), std::system_error);
    EXPECT_THROW(MappedFile(dir.path()), std::system_error);
    EXPECT_THROW(WhisperModel::load(dir / "empty"), WhisperModelError);
}

}  // namespace
}  // namespace parlo
