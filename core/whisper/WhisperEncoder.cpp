/*
 * Turns a window of mel frames into encoded audio rows. convolutions builds two convolution layers
 * as matrix products, leaving audioContext rows of audioState with positions added. encode then
 * runs each encoder layer's attention and MLP blocks on those rows in place, sharing one Workspace
 * across layers, and finishes with a layer norm. The attention block handles a group of heads at a
 * time. It uses TileAttention or IntegerAttention when math_ reports support for the layer's query
 * weights, and otherwise BLAS products over blocks of query rows.
 */
#include "core/whisper/WhisperEncoder.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <cblas.h>

#include "core/whisper/Dequantize.hpp"
#include "core/whisper/IntegerAttention.hpp"
#include "core/whisper/TileAttention.hpp"

namespace parlo {
namespace {

constexpr std::int64_t kQueryBlock = 256;    // attention score rows at a time
constexpr std::int64_t kGroupColumns = 256;  // query, key and value columns at a time

}  // namespace

WhisperEncoder::WhisperEncoder(const WhisperModel& model, LinearAlgebra& math)
    : model_(model), math_(math) {}

std::size_t WhisperEncoder::windowFrames() const {
    // The second convolution has stride 2, so the window has twice as many frames as encoded rows:
    // audioContext 1500 needs 3000 frames.
    return 2 * static_cast<std::size_t>(model_.hyperParameters().audioContext);
}

std::size_t WhisperEncoder::headsPerGroup() const {
    const auto& h = model_.hyperParameters();
    // Heads whose columns fit in kGroupColumns, kept between 1 and audioHeads: headSize 64 gives
    // 4; headSize 384 gives 0, raised to 1.
    const std::int64_t headSize = h.audioState / h.audioHeads;
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(kGroupColumns / headSize, 1, h.audioHeads));
}

std::vector<float> WhisperEncoder::encode(const MelSpectrogram& mel, std::size_t firstFrame) {
    const auto& h = model_.hyperParameters();
    const auto& w = model_.weights();
    const auto state = static_cast<std::size_t>(h.audioState);
    const auto context = static_cast<std::size_t>(h.audioContext);

    PageBuffer<float> x = convolutions(mel, firstFrame);
    {
        const std::size_t groupColumns =
            headsPerGroup() * (state / static_cast<std::size_t>(h.audioHeads));
        // Two buffers are a full state wide, three are a head group wide, and one holds a block of
        // query rows' scores against every key; the enclosing scope frees them before the final
        // norm.
        Workspace work{PageBuffer<float>(context * state),
                       PageBuffer<float>(context * state),
                       PageBuffer<float>(context * groupColumns),
                       PageBuffer<float>(context * groupColumns),
                       PageBuffer<float>(context * groupColumns),
                       PageBuffer<float>(std::min<std::size_t>(kQueryBlock, context) * context)};
        // Each layer reads and updates x in place, so the layers must run in order.
        for (const auto& layer : w.encoderLayers) {
            attentionBlock(layer, x.data(), work);
            mlpBlock(layer, x.data(), work);
        }
    }
    std::vector<float> out(x.size());
    math_.layerNorm(x.data(), static_cast<std::int64_t>(context), static_cast<std::int64_t>(state),
                    w.encoderNorm, out.data());
    return out;
}

PageBuffer<float> WhisperEncoder::convolutions(const MelSpectrogram& mel, std::size_t firstFrame) {
    const auto& h = model_.hyperParameters();
    const auto& w = model_.weights();
    const std::size_t frames = windowFrames();
    const auto bins = static_cast<std::size_t>(h.melBins);
    const auto state = static_cast<std::size_t>(h.audioState);
    const auto context = static_cast<std::size_t>(h.audioContext);

    // Each convolution is one product over the whole window (OpenBLAS rounds a row differently
    // when the number of rows changes, so the window is not cut into blocks); every input is freed
    // as soon as its product is done.
    // First convolution (3 taps, padding 1): each frame's row holds, for every mel bin, the
    // values at t-1, t and t+1.
    PageBuffer<float> first(frames * state);
    {
        // One row per frame, with three taps for each mel bin at index (t × bins + c) × 3 + k;
        // taps outside the window or past the spectrogram's end are not written.
        PageBuffer<float> columns(frames * bins * 3);
        math_.pool().parallelFor(frames, [&](std::size_t begin, std::size_t end) {
            for (std::size_t t = begin; t < end; ++t) {
                for (std::size_t c = 0; c < bins; ++c) {
                    for (std::size_t k = 0; k < 3; ++k) {
                        // Tap k reads frame t + k − 1: at t 0, tap 0 points to −1 and is skipped.
                        const std::ptrdiff_t source = static_cast<std::ptrdiff_t>(t + k) - 1;
                        if (source < 0 || static_cast<std::size_t>(source) >= frames) {
                            continue;
                        }
                        const std::size_t frame = firstFrame + static_cast<std::size_t>(source);
                        // The window may run past the end of the spectrogram.
                        if (frame < mel.frames) {
                            columns[(t * bins + c) * 3 + k] = mel.at(static_cast<int>(c), frame);
                        }
                    }
                }
            }
        });
        math_.linear(columns.data(), static_cast<std::int64_t>(frames), w.conv1, first.data());
    }
    math_.gelu(first.data(), first.size());

    // Second convolution, stride 2.
    PageBuffer<float> columns(context * state * 3);
    // Output row t reads first-layer rows 2t − 1, 2t and 2t + 1; at t 0, the −1 tap is skipped.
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
    // The first layer's output is not needed once the second layer's columns are built, so it is
    // freed before the product.
    first = {};
    PageBuffer<float> x(context * state);
    math_.linear(columns.data(), static_cast<std::int64_t>(context), w.conv2, x.data());
    columns = {};
    math_.gelu(x.data(), x.size());

    std::vector<float> position(state);
    // Adds each row's dequantized position row from the model's encoder positions.
    for (std::size_t t = 0; t < context; ++t) {
        dequantizeValues(w.encoderPositions.type,
                         w.encoderPositions.row(static_cast<std::int64_t>(t)), state,
                         position.data());
        float* row = x.data() + t * state;
        for (std::size_t j = 0; j < state; ++j) {
            row[j] += position[j];
        }
    }
    return x;
}

void WhisperEncoder::attentionBlock(const EncoderLayerWeights& layer, float* x, Workspace& work) {
    const auto& h = model_.hyperParameters();
    const auto context = static_cast<std::int64_t>(h.audioContext);
    const auto state = static_cast<std::int64_t>(h.audioState);
    const std::int64_t heads = h.audioHeads;
    const std::int64_t headSize = state / heads;
    const auto group = static_cast<std::int64_t>(headsPerGroup());

    // The norm of x feeds all projections; normed later receives the out projection.
    math_.layerNorm(x, context, state, layer.attentionNorm, work.normed.data());
    // Queries, keys and values of a group of heads at a time (their rows of the weights); per
    // head, one block of queries at a time, which keeps the scores small.
    const float scale = 1.0f / std::sqrt(static_cast<float>(headSize));
    // Attention on the tile unit where the kernels have it; models with quantised matrices
    // attend in integers too where the kernels can.
    std::unique_ptr<HeadAttention> fast;
    // Picks the attention method per layer from the query weights; null means the BLAS path below.
    if (math_.tileAttention(layer.attention.query.weight)) {
        fast = std::make_unique<TileAttention>(math_);
    } else if (math_.integerAttention(layer.attention.query.weight)) {
        fast = std::make_unique<IntegerAttention>(math_);
    }
    for (std::int64_t firstHead = 0; firstHead < heads; firstHead += group) {
        // The last group may hold fewer heads: 6 heads in groups of 4 give widths of 4 and then 2
        // heads.
        const std::int64_t width = std::min(group, heads - firstHead) * headSize;
        const std::int64_t firstColumn = firstHead * headSize;
        // Projects rows firstColumn to firstColumn + width of the weights, which are this group's
        // output columns, with matching bias; results have row stride width.
        const auto project = [&](const LinearWeights& weights, float* out) {
            std::span<const float> bias = weights.bias;
            if (!bias.empty()) {
                bias = bias.subspan(static_cast<std::size_t>(firstColumn),
                                    static_cast<std::size_t>(width));
            }
            math_.linear(work.normed.data(), context, weights.weight.rowRange(firstColumn, width),
                         bias, out);
        };
        project(layer.attention.query, work.q.data());
        project(layer.attention.key, work.k.data());
        project(layer.attention.value, work.v.data());
        for (std::int64_t offset = 0; offset < width; offset += headSize) {
            if (fast) {
                // Hands over one head's keys and values (row stride width), then attends in the
                // method's own query block size, writing into mixed at the head's columns with row
                // stride state.
                fast->setKeysAndValues(work.k.data() + offset, work.v.data() + offset,
                                       static_cast<std::size_t>(context),
                                       static_cast<std::size_t>(headSize),
                                       static_cast<std::size_t>(width));
                const auto block = static_cast<std::int64_t>(fast->queryBlock());
                for (std::int64_t row = 0; row < context; row += block) {
                    fast->attend(work.q.data() + row * width + offset,
                                 static_cast<std::size_t>(std::min(block, context - row)),
                                 static_cast<std::size_t>(width), scale,
                                 work.mixed.data() + row * state + firstColumn + offset,
                                 static_cast<std::size_t>(state));
                }
                continue;
            }
            for (std::int64_t row = 0; row < context; row += kQueryBlock) {
                const std::int64_t rows = std::min(kQueryBlock, context - row);
                // scores = scale × Q_block × Kᵀ for one head: rows × context, with Q and K read at
                // stride width.
                cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(rows),
                            static_cast<int>(context), static_cast<int>(headSize), scale,
                            work.q.data() + row * width + offset, static_cast<int>(width),
                            work.k.data() + offset, static_cast<int>(width), 0.0f,
                            work.scores.data(), static_cast<int>(context));
                math_.softmaxRows(work.scores.data(), rows, context);
                // Multiplies the softmax weights by the head's values and writes into mixed with
                // row stride state at the head's columns.
                cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(rows),
                            static_cast<int>(headSize), static_cast<int>(context), 1.0f,
                            work.scores.data(), static_cast<int>(context), work.v.data() + offset,
                            static_cast<int>(width), 0.0f,
                            work.mixed.data() + row * state + firstColumn + offset,
                            static_cast<int>(state));
            }
        }
    }
    // The out projection overwrites normed, which is then added to x as the residual.
    math_.linear(work.mixed.data(), context, layer.attention.out, work.normed.data());
    const float* delta = work.normed.data();
    for (std::size_t i = 0; i < work.normed.size(); ++i) {
        x[i] += delta[i];
    }
}

void WhisperEncoder::mlpBlock(const EncoderLayerWeights& layer, float* x, Workspace& work) {
    const auto& h = model_.hyperParameters();
    const auto context = static_cast<std::int64_t>(h.audioContext);
    const auto state = static_cast<std::int64_t>(h.audioState);
    math_.layerNorm(x, context, state, layer.mlpNorm, work.normed.data());
    // mixed is reused for the MLP output, then added to x.
    math_.feedForward(work.normed.data(), context, layer.mlpUp, layer.mlpDown, work.mixed.data());
    const float* delta = work.mixed.data();
    for (std::size_t i = 0; i < work.mixed.size(); ++i) {
        x[i] += delta[i];
    }
}

}  // namespace parlo
