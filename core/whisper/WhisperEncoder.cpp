#include "core/whisper/WhisperEncoder.hpp"

#include <algorithm>
#include <cmath>

#include <cblas.h>

namespace parlo {
namespace {

constexpr std::int64_t kQueryBlock = 256;

}  // namespace

WhisperEncoder::WhisperEncoder(const WhisperModel& model, LinearAlgebra& math)
    : model_(model), math_(math) {}

std::size_t WhisperEncoder::windowFrames() const {
    return 2 * static_cast<std::size_t>(model_.hyperParameters().audioContext);
}

std::vector<float> WhisperEncoder::encode(const MelSpectrogram& mel, std::size_t firstFrame) {
    const auto& h = model_.hyperParameters();
    const auto& w = model_.weights();
    const std::size_t frames = windowFrames();
    const auto bins = static_cast<std::size_t>(h.melBins);
    const auto state = static_cast<std::size_t>(h.audioState);
    const auto context = static_cast<std::size_t>(h.audioContext);

    // First convolution (3 taps, padding 1) as a product: each frame's row holds, for every mel
    // bin, the values at t-1, t and t+1.
    std::vector<float> columns(frames * bins * 3, 0.0f);
    math_.pool().parallelFor(frames, [&](std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; ++t) {
            for (std::size_t c = 0; c < bins; ++c) {
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::ptrdiff_t source = static_cast<std::ptrdiff_t>(t + k) - 1;
                    if (source < 0 || static_cast<std::size_t>(source) >= frames) {
                        continue;
                    }
                    const std::size_t frame = firstFrame + static_cast<std::size_t>(source);
                    if (frame < mel.frames) {
                        columns[(t * bins + c) * 3 + k] = mel.at(static_cast<int>(c), frame);
                    }
                }
            }
        }
    });
    std::vector<float> first(frames * state);
    math_.linear(columns.data(), static_cast<std::int64_t>(frames), w.conv1, first.data());
    math_.gelu(first.data(), first.size());

    // Second convolution, stride 2.
    columns.assign(context * state * 3, 0.0f);
    math_.pool().parallelFor(context, [&](std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; ++t) {
            for (std::size_t k = 0; k < 3; ++k) {
                const std::ptrdiff_t source = static_cast<std::ptrdiff_t>(2 * t + k) - 1;
                if (source < 0 || static_cast<std::size_t>(source) >= frames) {
                    continue;
                }
                const float* in = first.data() + static_cast<std::size_t>(source) * state;
                for (std::size_t c = 0; c < state; ++c) {
                    columns[(t * state + c) * 3 + k] = in[c];
                }
            }
        }
    });
    std::vector<float> x(context * state);
    math_.linear(columns.data(), static_cast<std::int64_t>(context), w.conv2, x.data());
    columns = {};
    first = {};
    math_.gelu(x.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] += w.encoderPositions[i];
    }

    for (const auto& layer : w.encoderLayers) {
        attentionBlock(layer, x);
        mlpBlock(layer, x);
    }
    std::vector<float> out(x.size());
    math_.layerNorm(x.data(), static_cast<std::int64_t>(context), static_cast<std::int64_t>(state),
                    w.encoderNorm, out.data());
    return out;
}

void WhisperEncoder::attentionBlock(const EncoderLayerWeights& layer, std::vector<float>& x) {
    const auto& h = model_.hyperParameters();
    const auto context = static_cast<std::int64_t>(h.audioContext);
    const auto state = static_cast<std::int64_t>(h.audioState);
    const std::int64_t heads = h.audioHeads;
    const std::int64_t headSize = state / heads;

    std::vector<float> normed(x.size());
    math_.layerNorm(x.data(), context, state, layer.attentionNorm, normed.data());
    std::vector<float> q(x.size()), k(x.size()), v(x.size());
    math_.linear(normed.data(), context, layer.attention.query, q.data());
    math_.linear(normed.data(), context, layer.attention.key, k.data());
    math_.linear(normed.data(), context, layer.attention.value, v.data());

    // One head and one block of queries at a time keeps the scores small.
    std::vector<float> scores(static_cast<std::size_t>(std::min(kQueryBlock, context) * context));
    std::vector<float>& mixed = normed;
    const float scale = 1.0f / std::sqrt(static_cast<float>(headSize));
    for (std::int64_t head = 0; head < heads; ++head) {
        const std::int64_t offset = head * headSize;
        for (std::int64_t row = 0; row < context; row += kQueryBlock) {
            const std::int64_t rows = std::min(kQueryBlock, context - row);
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(rows),
                        static_cast<int>(context), static_cast<int>(headSize), scale,
                        q.data() + row * state + offset, static_cast<int>(state), k.data() + offset,
                        static_cast<int>(state), 0.0f, scores.data(), static_cast<int>(context));
            math_.softmaxRows(scores.data(), rows, context);
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(rows),
                        static_cast<int>(headSize), static_cast<int>(context), 1.0f, scores.data(),
                        static_cast<int>(context), v.data() + offset, static_cast<int>(state), 0.0f,
                        mixed.data() + row * state + offset, static_cast<int>(state));
        }
    }
    math_.linear(mixed.data(), context, layer.attention.out, q.data());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] += q[i];
    }
}

void WhisperEncoder::mlpBlock(const EncoderLayerWeights& layer, std::vector<float>& x) {
    const auto& h = model_.hyperParameters();
    const auto context = static_cast<std::int64_t>(h.audioContext);
    const auto state = static_cast<std::int64_t>(h.audioState);
    std::vector<float> normed(x.size());
    math_.layerNorm(x.data(), context, state, layer.mlpNorm, normed.data());
    std::vector<float> delta(x.size());
    math_.feedForward(normed.data(), context, layer.mlpUp, layer.mlpDown, delta.data());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] += delta[i];
    }
}

}  // namespace parlo
