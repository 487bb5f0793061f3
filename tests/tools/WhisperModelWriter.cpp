/*
 * Builds a synthetic Whisper model file in the ggml layout WhisperModelFile reads: a magic number,
 * the hyper-parameters, mel filters, a vocabulary, then every encoder and decoder tensor with
 * seeded random weights. GeneratedModelSpec's factories fix the shapes; bytes derives the
 * vocabulary size and file type and streams everything into one ByteSink through TensorWriter. A
 * single Random feeds first the vocabulary and then the tensors in file order, so a given spec and
 * seed replay the same draws, and moving any write changes every later weight. write saves the
 * result.
 */
#include "tests/tools/WhisperModelWriter.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/whisper/Float16.hpp"
#include "core/whisper/WhisperModelFile.hpp"

namespace parlo::test {

GeneratedModelSpec GeneratedModelSpec::tiny(GgmlType type) {
    GeneratedModelSpec s;
    // Fields in the order bytes writes them; the leading and trailing zeros are vocabularySize and
    // fileType, which bytes fills in.
    s.hyper = {0, 1500, 384, 6, 4, 448, 384, 6, 4, 80, 0};
    s.matrixType = type;
    // With 99 languages this gives 50257 + 2 + 99 + 6 + 1501 = 51865 tokens through
    // vocabularySize; 100 languages give 51866.
    s.textTokens = 50257;
    s.languages = 99;
    return s;
}

GeneratedModelSpec GeneratedModelSpec::base(GgmlType type) {
    GeneratedModelSpec s = tiny(type);
    s.hyper = {0, 1500, 512, 8, 6, 448, 512, 8, 6, 80, 0};
    return s;
}

GeneratedModelSpec GeneratedModelSpec::largeV3Turbo(GgmlType type) {
    GeneratedModelSpec s = tiny(type);
    s.hyper = {0, 1500, 1280, 20, 32, 448, 1280, 20, 4, 128, 0};
    s.languages = 100;
    return s;
}

GeneratedModelSpec GeneratedModelSpec::largeV3(GgmlType type) {
    GeneratedModelSpec s = largeV3Turbo(type);
    s.hyper.textLayers = 32;
    return s;
}

GeneratedModelSpec GeneratedModelSpec::small(GgmlType type) {
    GeneratedModelSpec s;
    // The default 300 text tokens and 3 languages give 300 + 2 + 3 + 6 + 1501 = 1812 tokens.
    s.hyper = {0, 64, 64, 2, 2, 64, 64, 2, 2, 80, 0};
    s.matrixType = type;
    return s;
}

GeneratedModelSpec GeneratedModelSpec::wide(GgmlType type) {
    GeneratedModelSpec s;
    s.hyper = {0, 300, 96, 3, 1, 32, 96, 3, 1, 80, 0};
    s.matrixType = type;
    return s;
}

GeneratedModelSpec GeneratedModelSpec::micro(GgmlType type) {
    GeneratedModelSpec s;
    // 260 text tokens are the 256 single bytes plus the first four fixed tokens; a state of 32
    // keeps each matrix a whole number of the 32-value blocks the quantisers read.
    s.hyper = {0, 4, 32, 1, 1, 8, 32, 1, 1, 8, 0};
    s.matrixType = type;
    s.textTokens = 260;
    s.languages = 0;
    return s;
}

// Text tokens, then 2, one per language, 6 and 1501 further tokens; e.g. tiny gives 50257 + 2 + 99
// + 6 + 1501 = 51865.
std::int32_t GeneratedModelSpec::vocabularySize() const {
    return textTokens + 2 + languages + 6 + 1501;
}

namespace {

// Deterministic on every platform, unlike the standard distributions.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // Adds a fixed odd increment to the state and mixes the sum with xor-shifts and multiplies;
    // each call advances the state exactly once.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // The top 53 bits scaled by 2^-53 give a double in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Box–Muller: two uniforms give one standard normal value; u is clamped above 0 so the log
    // stays finite, and each call consumes two draws from the stream.
    float normal() {
        const double u = std::max(uniform(), 1e-300);
        const double v = uniform();
        return static_cast<float>(std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v));
    }

  private:
    std::uint64_t state_;
};

// Appends values in host byte order with no padding between them; take moves the accumulated bytes
// out once the file is complete.
class ByteSink {
  public:
    void int32(std::int32_t value) { raw(&value, 4); }
    void uint16(std::uint16_t value) { raw(&value, 2); }
    void float32(float value) { raw(&value, 4); }
    void raw(const void* data, std::size_t size) {
        out_.append(static_cast<const char*>(data), size);
    }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

// Linear below 1 kHz at 200/3 Hz per mel, so 1000 Hz is mel 15; logarithmic above, with 27 mels
// per factor of 6.4, so 6400 Hz is mel 42.
double hzToMel(double hz) {
    const double linear = hz / (200.0 / 3.0);
    if (hz < 1000.0) {
        return linear;
    }
    return 15.0 + std::log(hz / 1000.0) / (std::log(6.4) / 27.0);
}

// The inverse of hzToMel: mel 15 gives 1000 Hz and mel 42 gives 6400 Hz.
double melToHz(double mel) {
    if (mel < 15.0) {
        return mel * (200.0 / 3.0);
    }
    return 1000.0 * std::exp((std::log(6.4) / 27.0) * (mel - 15.0));
}

// The Slaney-normalised triangular filters Whisper was trained with.
std::vector<float> melFilters(int bins) {
    constexpr int kFrequencies = WhisperModelFile::kFilterBins;
    std::vector<double> edges(static_cast<std::size_t>(bins) + 2);
    // bins + 2 edges are spaced evenly in mel from 0 to the mel of 8000 Hz, so filter m spans
    // edges m to m + 2 and peaks at m + 1.
    const double top = hzToMel(8000.0);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        edges[i] = melToHz(top * static_cast<double>(i) / static_cast<double>(bins + 1));
    }
    std::vector<float> filters(static_cast<std::size_t>(bins) * kFrequencies);
    for (int m = 0; m < bins; ++m) {
        const double lowEdge = edges[m], centre = edges[m + 1], highEdge = edges[m + 2];
        // Dividing by half the width in Hz gives each triangle about unit area; edges 0 and 200 Hz
        // give a peak of 0.01.
        const double norm = 2.0 / (highEdge - lowEdge);
        for (int k = 0; k < kFrequencies; ++k) {
            // The kFilterBins frequencies run evenly from 0 to 8000 Hz inclusive; the triangle is
            // the smaller of the two slopes, clamped to 0 outside the edges.
            const double f = 8000.0 * k / (kFrequencies - 1);
            const double rising = (f - lowEdge) / (centre - lowEdge);
            const double falling = (highEdge - f) / (highEdge - centre);
            filters[static_cast<std::size_t>(m) * kFrequencies + k] =
                static_cast<float>(std::max(0.0, std::min(rising, falling)) * norm);
        }
    }
    return filters;
}

// Fills textTokens slots: first single-byte tokens, then the fixed words not yet present, then
// random consonant-vowel words, about two in three with a leading space; a word already seen gets
// the current token count appended, e.g. " ba" at index 300 becomes " ba300".
std::vector<std::string> syntheticTokens(const GeneratedModelSpec& spec, Random& random) {
    std::vector<std::string> tokens;
    for (int byte = 0; byte < 256 && static_cast<int>(tokens.size()) < spec.textTokens; ++byte) {
        tokens.emplace_back(1, static_cast<char>(byte));
    }
    std::set<std::string> seen(tokens.begin(), tokens.end());
    const std::vector<std::string> fixed = {" -",   " '",   " (",     " [",     "♪", " ♪",
                                            " the", " and", " Hello", " world", ".", ","};
    for (const auto& token : fixed) {
        if (static_cast<int>(tokens.size()) < spec.textTokens && seen.insert(token).second) {
            tokens.push_back(token);
        }
    }
    static constexpr std::string_view kConsonants = "bcdfghjklmnprstvwz";
    static constexpr std::string_view kVowels = "aeiou";
    while (static_cast<int>(tokens.size()) < spec.textTokens) {
        std::string word = random.next() % 3 == 0 ? "" : " ";
        const int syllables = 1 + static_cast<int>(random.next() % 3);
        for (int s = 0; s < syllables; ++s) {
            word += kConsonants[random.next() % kConsonants.size()];
            word += kVowels[random.next() % kVowels.size()];
        }
        if (!seen.insert(word).second) {
            word += std::to_string(tokens.size());
            seen.insert(word);
        }
        tokens.push_back(std::move(word));
    }
    return tokens;
}

// Each block of 32 values becomes a float16 scale of largest magnitude / 127 and 32 signed bytes
// of value / scale rounded; largest magnitude 2.54 gives scale 0.02 and stores 1.0 as 50. An
// all-zero block stores scale 0 and zeros. Each block reads 32 values, so count must be a multiple
// of 32.
void quantizeQ8_0(const float* values, std::size_t count, ByteSink& out) {
    for (std::size_t block = 0; block < count; block += 32) {
        float largest = 0.0f;
        for (std::size_t j = 0; j < 32; ++j) {
            largest = std::max(largest, std::fabs(values[block + j]));
        }
        const float scale = largest / 127.0f;
        const float inverse = scale != 0.0f ? 1.0f / scale : 0.0f;
        out.uint16(Float16::fromFloat(scale));
        for (std::size_t j = 0; j < 32; ++j) {
            const auto q = static_cast<std::int8_t>(std::lround(values[block + j] * inverse));
            out.raw(&q, 1);
        }
    }
}

void quantizeQ5_0(const float* values, std::size_t count, ByteSink& out) {
    for (std::size_t block = 0; block < count; block += 32) {
        const float* x = values + block;
        float largestMagnitude = 0.0f, largest = 0.0f;
        for (std::size_t j = 0; j < 32; ++j) {
            if (std::fabs(x[j]) > largestMagnitude) {
                largestMagnitude = std::fabs(x[j]);
                largest = x[j];
            }
        }
        const float scale = largest / -16.0f;
        const float inverse = scale != 0.0f ? 1.0f / scale : 0.0f;
        std::uint32_t highBits = 0;
        std::uint8_t packed[16];
        for (std::size_t j = 0; j < 16; ++j) {
            const int low = std::min(31, static_cast<int>(x[j] * inverse + 16.5f));
            const int high = std::min(31, static_cast<int>(x[j + 16] * inverse + 16.5f));
            packed[j] = static_cast<std::uint8_t>((low & 0x0f) | ((high & 0x0f) << 4));
            highBits |= static_cast<std::uint32_t>((low >> 4) & 1) << j;
            highBits |= static_cast<std::uint32_t>((high >> 4) & 1) << (j + 16);
        }
        out.uint16(Float16::fromFloat(scale));
        out.raw(&highBits, 4);
        out.raw(packed, 16);
    }
}

// Writes tensor records into the shared ByteSink with weights from the shared Random; matrices use
// the spec's matrix type, vectors stay f32.
class TensorWriter {
  public:
    TensorWriter(ByteSink& out, Random& random, GgmlType matrixType)
        : out_(out), random_(random), matrixType_(matrixType) {}

    // dims as ggml writes them: dims[0] contiguous.
    void tensor(const std::string& name, std::vector<std::int32_t> dims,
                const std::vector<float>& values, GgmlType type) {
        // Record header: dimension count, name length and type code, then each dim and the name
        // bytes, followed by the data encoded in that type.
        out_.int32(static_cast<std::int32_t>(dims.size()));
        out_.int32(static_cast<std::int32_t>(name.size()));
        out_.int32(static_cast<std::int32_t>(type));
        for (const auto d : dims) {
            out_.int32(d);
        }
        out_.raw(name.data(), name.size());
        switch (type) {
            case GgmlType::f32:
                out_.raw(values.data(), values.size() * 4);
                break;
            case GgmlType::f16:
                for (const float v : values) {
                    out_.uint16(Float16::fromFloat(v));
                }
                break;
            case GgmlType::q8_0:
                quantizeQ8_0(values.data(), values.size(), out_);
                break;
            case GgmlType::q5_0:
                quantizeQ5_0(values.data(), values.size(), out_);
                break;
            case GgmlType::q5_0x4:
                throw std::invalid_argument("q5_0x4 is never stored in a model file");
        }
    }

    // mean + deviation times a standard normal per value, each taking two draws from the shared
    // stream.
    std::vector<float> normal(std::size_t count, float deviation, float mean = 0.0f) {
        std::vector<float> values(count);
        for (auto& v : values) {
            v = mean + deviation * random_.normal();
        }
        return values;
    }

    void matrix(const std::string& name, std::int32_t rows, std::int32_t columns, float deviation) {
        // dims are {columns, rows} because dims[0] is contiguous, so each row of columns values is
        // stored together.
        tensor(
            name, {columns, rows},
            normal(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), deviation),
            matrixType_);
    }
    void vector(const std::string& name, std::int32_t size, float deviation, float mean = 0.0f) {
        tensor(name, {size}, normal(static_cast<std::size_t>(size), deviation, mean),
               GgmlType::f32);
    }
    void linear(const std::string& prefix, std::int32_t outputs, std::int32_t inputs,
                bool bias = true) {
        // Deviation 1/sqrt(inputs), e.g. 0.125 for 64 inputs.
        matrix(prefix + ".weight", outputs, inputs, 1.0f / std::sqrt(static_cast<float>(inputs)));
        if (bias) {
            vector(prefix + ".bias", outputs, 0.02f);
        }
    }
    void norm(const std::string& prefix, std::int32_t size) {
        // Norm gains centre on 1 and biases on 0.
        vector(prefix + ".weight", size, 0.1f, 1.0f);
        vector(prefix + ".bias", size, 0.05f);
    }
    void attention(const std::string& prefix, std::int32_t state) {
        linear(prefix + ".query", state, state);
        // The key projection has no bias; query, value and out have one.
        linear(prefix + ".key", state, state, false);
        linear(prefix + ".value", state, state);
        linear(prefix + ".out", state, state);
    }
    // Convolution kernels are never quantised: f32 models keep them f32, every other matrix type
    // stores them as f16.
    GgmlType convolutionType() const {
        return matrixType_ == GgmlType::f32 ? GgmlType::f32 : GgmlType::f16;
    }

  private:
    ByteSink& out_;
    Random& random_;
    GgmlType matrixType_;
};

// Each row holds sines in its first half and cosines in its second, of t times frequencies falling
// geometrically from 1 to 1/10000; max(1, half - 1) keeps the divisor non-zero when half is 0 or
// 1.
std::vector<float> sinusoids(std::int32_t length, std::int32_t channels) {
    const std::int32_t half = channels / 2;
    const double increment = std::log(10000.0) / std::max(1, half - 1);
    std::vector<float> table(static_cast<std::size_t>(length) * channels);
    for (std::int32_t t = 0; t < length; ++t) {
        for (std::int32_t c = 0; c < half; ++c) {
            const double angle = t * std::exp(-increment * c);
            table[static_cast<std::size_t>(t) * channels + c] = static_cast<float>(std::sin(angle));
            table[static_cast<std::size_t>(t) * channels + half + c] =
                static_cast<float>(std::cos(angle));
        }
    }
    return table;
}

// The header's fileType code for the matrix type; q5_0x4 falls through to 1, and bytes then throws
// at the first quantised matrix.
std::int32_t fileTypeOf(GgmlType type) {
    switch (type) {
        case GgmlType::f32:
            return 0;
        case GgmlType::f16:
            return 1;
        case GgmlType::q8_0:
            return 2007;
        case GgmlType::q5_0:
            return 2008;
        case GgmlType::q5_0x4:
            break;  // never in a file
    }
    return 1;
}

}  // namespace

std::string WhisperModelWriter::bytes(const GeneratedModelSpec& spec) {
    Random random(spec.seed);
    ByteSink out;
    // A copy, so vocabularySize and fileType are set here without changing the spec.
    WhisperHyperParameters h = spec.hyper;
    h.vocabularySize = spec.vocabularySize();
    h.fileType = fileTypeOf(spec.matrixType);

    // Header: magic, then the eleven hyper-parameters in the order the reader takes them.
    out.int32(static_cast<std::int32_t>(WhisperModelFile::kMagic));
    for (const auto value :
         {h.vocabularySize, h.audioContext, h.audioState, h.audioHeads, h.audioLayers,
          h.textContext, h.textState, h.textHeads, h.textLayers, h.melBins, h.fileType}) {
        out.int32(value);
    }
    // Filter block: bin count, frequency count, then bins times kFilterBins floats, one filter
    // after another.
    out.int32(h.melBins);
    out.int32(WhisperModelFile::kFilterBins);
    for (const float weight : melFilters(h.melBins)) {
        out.float32(weight);
    }
    // Drawn before any tensor, so the vocabulary settings shift every later weight.
    const auto tokens = syntheticTokens(spec, random);
    out.int32(static_cast<std::int32_t>(tokens.size()));
    for (const auto& token : tokens) {
        out.int32(static_cast<std::int32_t>(token.size()));
        out.raw(token.data(), token.size());
    }

    TensorWriter t(out, random, spec.matrixType);
    const std::int32_t audio = h.audioState, text = h.textState;
    // The encoder's positions are the fixed sinusoid table and take nothing from Random.
    t.tensor("encoder.positional_embedding", {audio, h.audioContext},
             sinusoids(h.audioContext, audio), GgmlType::f32);
    // Kernel width 3 is contiguous; deviation is 1/sqrt(3 · melBins).
    t.tensor("encoder.conv1.weight", {3, h.melBins, audio},
             t.normal(static_cast<std::size_t>(3 * h.melBins * audio),
                      1.0f / std::sqrt(3.0f * static_cast<float>(h.melBins))),
             t.convolutionType());
    // Biases are written as {1, audio} f32 tensors directly rather than through vector, so they
    // stay two-dimensional.
    t.tensor("encoder.conv1.bias", {1, audio}, t.normal(static_cast<std::size_t>(audio), 0.02f),
             GgmlType::f32);
    t.tensor("encoder.conv2.weight", {3, audio, audio},
             t.normal(static_cast<std::size_t>(3 * audio * audio),
                      1.0f / std::sqrt(3.0f * static_cast<float>(audio))),
             t.convolutionType());
    t.tensor("encoder.conv2.bias", {1, audio}, t.normal(static_cast<std::size_t>(audio), 0.02f),
             GgmlType::f32);
    // Each encoder block: norm and attention, then norm and a two-layer MLP four times as wide;
    // audio 384 gives a 1536 × 384 first layer.
    for (int i = 0; i < h.audioLayers; ++i) {
        const std::string p = "encoder.blocks." + std::to_string(i);
        t.norm(p + ".attn_ln", audio);
        t.attention(p + ".attn", audio);
        t.norm(p + ".mlp_ln", audio);
        t.linear(p + ".mlp.0", 4 * audio, audio);
        t.linear(p + ".mlp.2", audio, 4 * audio);
    }
    t.norm("encoder.ln_post", audio);

    // Unlike the encoder's, the decoder's positions are random, with deviation 0.1.
    t.tensor("decoder.positional_embedding", {text, h.textContext},
             t.normal(static_cast<std::size_t>(h.textContext) * text, 0.1f), GgmlType::f32);
    // For quantised types vocabularySize times text must fill whole 32-value blocks; tiny's 51865
    // × 384 does, as 384 is 12 × 32.
    t.matrix("decoder.token_embedding.weight", h.vocabularySize, text,
             1.5f / std::sqrt(static_cast<float>(text)));
    // Decoder blocks put cross-attention, with its own norm, between self-attention and the MLP.
    for (int i = 0; i < h.textLayers; ++i) {
        const std::string p = "decoder.blocks." + std::to_string(i);
        t.norm(p + ".attn_ln", text);
        t.attention(p + ".attn", text);
        t.norm(p + ".cross_attn_ln", text);
        t.attention(p + ".cross_attn", text);
        t.norm(p + ".mlp_ln", text);
        t.linear(p + ".mlp.0", 4 * text, text);
        t.linear(p + ".mlp.2", text, 4 * text);
    }
    t.norm("decoder.ln", text);
    return out.take();
}

// Builds the whole file in memory, then truncates and writes it; a path that cannot be opened
// leaves the stream failed, so it also reaches the runtime_error after the flush.
void WhisperModelWriter::write(const std::filesystem::path& path, const GeneratedModelSpec& spec) {
    const std::string contents = bytes(spec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace parlo::test
