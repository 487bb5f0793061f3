/*
 * Turns a parsed model file into typed weights. A file-local binder looks up each tensor by name
 * and rejects any tensor that is missing or whose shape or element count disagrees with the
 * hyper-parameters. Matrices keep the tensor's type and data view, while biases and norm
 * parameters are dequantised into owned float vectors. bind walks the encoder names and then the
 * decoder names, building one layer record per layer index. The constructor fills vocabulary_ and
 * weights_ from file_, so file_ must be initialised first; its declaration comes first in the
 * class.
 */
#include "core/whisper/WhisperModel.hpp"

#include <string>
#include <utility>

#include "core/whisper/Dequantize.hpp"
#include "core/whisper/WhisperModelError.hpp"

namespace parlo {
namespace {

// Binds tensors by name, checking each one's element count and layout before it is used.
class WeightBinder {
  public:
    explicit WeightBinder(const WhisperModelFile& file) : file_(file) {}

    const TensorView& tensor(const std::string& name) const {
        const TensorView* found = file_.find(name);
        if (found == nullptr) {
            throw WhisperModelError("the tensor " + name + " is missing");
        }
        return *found;
    }

    // Only the total element count is checked, not the shape, so a [4, 2] tensor passes for a
    // count of 8; the values are dequantised into a vector the caller owns.
    std::vector<float> vector(const std::string& name, std::int64_t count) const {
        const TensorView& t = tensor(name);
        if (t.elementCount() != count) {
            throw WhisperModelError("the tensor " + name + " has " +
                                    std::to_string(t.elementCount()) + " values, expected " +
                                    std::to_string(count));
        }
        return dequantizeToVector(t.type, t.data, static_cast<std::size_t>(count));
    }

    // A row-major matrix of `rows` × `columns`, stored as ggml writes a 2-D tensor.
    WeightMatrix matrix(const std::string& name, std::int64_t rows, std::int64_t columns) const {
        const TensorView& t = tensor(name);
        // dims[0] must be the column count and the third and fourth dimensions 1. For example,
        // mlp.0 with an audio state of 512 must have dims[0] = 512 and 2048 rows.
        if (t.dims[0] != columns || t.rows() != rows || t.dims[2] != 1 || t.dims[3] != 1) {
            throw WhisperModelError("the tensor " + name + " is " + shapeOf(t) + ", expected [" +
                                    std::to_string(columns) + ", " + std::to_string(rows) + "]");
        }
        return {t.type, rows, columns, t.data};
    }

    // A 1-D convolution kernel [taps, inputs, outputs] as a matrix of outputs × (inputs · taps).
    WeightMatrix convolution(const std::string& name, std::int64_t taps, std::int64_t inputs,
                             std::int64_t outputs) const {
        const TensorView& t = tensor(name);
        if (t.dims[0] != taps || t.dims[1] != inputs || t.dims[2] != outputs || t.dims[3] != 1) {
            throw WhisperModelError("the tensor " + name + " is " + shapeOf(t) + ", expected [" +
                                    std::to_string(taps) + ", " + std::to_string(inputs) + ", " +
                                    std::to_string(outputs) + "]");
        }
        // matrix() accepts any tensor type, but convolution kernels must be f32 or f16, so a
        // quantised kernel throws here.
        if (t.type != GgmlType::f32 && t.type != GgmlType::f16) {
            throw WhisperModelError("the tensor " + name + " must be f32 or f16");
        }
        // Each output channel becomes one row of inputs · taps values; conv1 with 80 mel bins and
        // 3 taps gives rows of 240.
        return {t.type, outputs, inputs * taps, t.data};
    }

    LinearWeights linear(const std::string& prefix, std::int64_t outputs, std::int64_t inputs,
                         bool hasBias = true) const {
        LinearWeights l;
        l.weight = matrix(prefix + ".weight", outputs, inputs);
        if (hasBias) {
            l.bias = vector(prefix + ".bias", outputs);
        }
        return l;
    }

    LayerNormWeights norm(const std::string& prefix, std::int64_t size) const {
        return {vector(prefix + ".weight", size), vector(prefix + ".bias", size)};
    }

    // The key projection is bound with hasBias false, so its bias stays empty; query, value and
    // out each need a bias of `state` values.
    AttentionWeights attention(const std::string& prefix, std::int64_t state) const {
        return {linear(prefix + ".query", state, state),
                linear(prefix + ".key", state, state, false),
                linear(prefix + ".value", state, state), linear(prefix + ".out", state, state)};
    }

  private:
    static std::string shapeOf(const TensorView& t) {
        std::string shape = "[";
        // Only the first dimensionCount dimensions are printed, so the message shows the shape as
        // the file declared it.
        for (int d = 0; d < t.dimensionCount; ++d) {
            shape += (d > 0 ? ", " : "") + std::to_string(t.dims[static_cast<std::size_t>(d)]);
        }
        return shape + "]";
    }

    const WhisperModelFile& file_;
};

WhisperWeights bind(const WhisperModelFile& file) {
    // The matrices bound here carry data views into the file, so the weights stay usable only
    // while that file lives; WhisperModel keeps both together.
    const WeightBinder b(file);
    const auto& h = file.hyperParameters();
    const std::int64_t audio = h.audioState;
    const std::int64_t text = h.textState;

    WhisperWeights w;
    w.conv1.weight = b.convolution("encoder.conv1.weight", 3, h.melBins, audio);
    w.conv1.bias = b.vector("encoder.conv1.bias", audio);
    w.conv2.weight = b.convolution("encoder.conv2.weight", 3, audio, audio);
    w.conv2.bias = b.vector("encoder.conv2.bias", audio);
    w.encoderPositions = b.matrix("encoder.positional_embedding", h.audioContext, audio);
    // Block names are numbered from 0 to audioLayers − 1, so a file with fewer blocks than its
    // header claims throws at the first missing name.
    for (int i = 0; i < h.audioLayers; ++i) {
        const std::string p = "encoder.blocks." + std::to_string(i);
        w.encoderLayers.push_back({b.norm(p + ".attn_ln", audio), b.attention(p + ".attn", audio),
                                   b.norm(p + ".mlp_ln", audio),
                                   b.linear(p + ".mlp.0", 4 * audio, audio),
                                   b.linear(p + ".mlp.2", audio, 4 * audio)});
    }
    w.encoderNorm = b.norm("encoder.ln_post", audio);

    w.tokenEmbedding = b.matrix("decoder.token_embedding.weight", h.vocabularySize, text);
    w.decoderPositions = b.matrix("decoder.positional_embedding", h.textContext, text);
    for (int i = 0; i < h.textLayers; ++i) {
        const std::string p = "decoder.blocks." + std::to_string(i);
        w.decoderLayers.push_back(
            {b.norm(p + ".attn_ln", text), b.attention(p + ".attn", text),
             b.norm(p + ".cross_attn_ln", text), b.attention(p + ".cross_attn", text),
             b.norm(p + ".mlp_ln", text), b.linear(p + ".mlp.0", 4 * text, text),
             b.linear(p + ".mlp.2", text, 4 * text)});
    }
    w.decoderNorm = b.norm("decoder.ln", text);
    // A model whose encoder and decoder widths differ is rejected, even when every tensor matched
    // its own width.
    if (audio != text) {
        throw WhisperModelError("the audio and text state sizes differ");
    }
    return w;
}

}  // namespace

WhisperModel WhisperModel::load(const std::filesystem::path& path) {
    return WhisperModel(WhisperModelFile::open(path));
}

WhisperModel::WhisperModel(WhisperModelFile file)
    : file_(std::move(file)),
      vocabulary_(file_.tokens(), file_.hyperParameters().vocabularySize),
      weights_(bind(file_)) {}

}  // namespace parlo
