/*
 * Runs the text decoder over tokens against one window of encoded audio, keeping per-layer caches
 * so earlier tokens are not recomputed. The constructor sizes each layer's self-attention key and
 * value buffers. setAudio projects the encoded window into every layer's cross-attention cache and
 * forgets the tokens. decode then embeds the new tokens with their positions, passes them through
 * self-attention, cross-attention and the MLP of each layer in order, advances length_, and turns
 * the chosen rows into logits. length_ is the number of positions already held in the self caches.
 * audioRows_ is the number of audio rows the cross-attention reads. setAudio must run before
 * decode.
 */
#include "core/whisper/WhisperDecoder.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/whisper/Dequantize.hpp"
#include "core/whisper/VectorMath.hpp"

namespace parlo {
namespace {

// Slab width target for setAudio, which rounds it to whole heads; only a slab of projected columns
// exists at a time, not the whole projection.
constexpr std::size_t kSlabColumns = 256;  // projected columns of the encoded audio at a time

}  // namespace

WhisperDecoder::WhisperDecoder(const WhisperModel& model, LinearAlgebra& math,
                               const DecoderWeights& weights)
    : model_(model), math_(math), weights_(weights), layers_(weights.layers().size()) {
    const auto& h = model.hyperParameters();
    // Each self cache holds textContext positions for all textState columns; for example, 448 ×
    // 512 gives 229,376 floats per buffer.
    const std::size_t size =
        static_cast<std::size_t>(h.textContext) * static_cast<std::size_t>(h.textState);
    for (auto& layer : layers_) {
        layer.selfKeys = PageBuffer<float>(size);
        layer.selfValues = PageBuffer<float>(size);
    }
}

void WhisperDecoder::setAudio(std::span<const float> encoded) {
    const auto& h = model_.hyperParameters();
    const auto state = static_cast<std::size_t>(h.textState);
    // Integer division, so a trailing partial row of `encoded` is dropped; the rows are taken to
    // be textState wide.
    audioRows_ = encoded.size() / state;
    const auto rows = static_cast<std::int64_t>(audioRows_);
    // The projections a slab of whole heads' columns at a time: only the cache's form of the
    // result exists whole.
    const auto heads = static_cast<std::size_t>(h.textHeads);
    const std::size_t headSize = state / heads;
    // Whole heads per slab, at least one: headSize 64 gives 256 / 64 = 4 heads, so 256 columns;
    // headSize 384 gives 0, raised to 1, so 384 columns.
    const std::size_t slab = std::max<std::size_t>(1, kSlabColumns / headSize) * headSize;
    // Native arithmetic stores the audio cache in eight bits; any other arithmetic stores it in
    // half precision.
    const auto precision = math_.arithmetic() == LinearAlgebra::Arithmetic::native
                               ? AudioAttentionCache::Precision::eightBit
                               : AudioAttentionCache::Precision::half;
    // One buffer serves every layer and slab; each slab's rows are written `width` floats apart,
    // so a narrower last slab still fits.
    PageBuffer<float> projected(audioRows_ * slab);
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const auto& weights = weights_.layers()[i].crossAttention;
        AudioAttentionCache& cache = layers_[i].audio;
        cache.reset(precision, audioRows_, heads, headSize);
        for (std::size_t first = 0; first < state; first += slab) {
            // The last slab is cut short when state is not a multiple of slab.
            const std::size_t width = std::min(slab, state - first);
            // Takes the weight rows for this slab's output columns and the matching slice of the
            // bias; an empty bias stays empty.
            const auto project = [&](const LinearWeights& w) {
                std::span<const float> bias = w.bias;
                if (!bias.empty()) {
                    bias = bias.subspan(first, width);
                }
                math_.linear(encoded.data(), rows,
                             w.weight.rowRange(static_cast<std::int64_t>(first),
                                               static_cast<std::int64_t>(width)),
                             bias, projected.data());
            };
            // Each head of the slab in turn, the heads shared among the threads.
            const auto store = [&](auto set) {
                // begin and end count heads within the slab; each thread stores its heads' columns
                // from `projected` (row stride width) into cache columns starting at first + begin
                // × headSize.
                math_.pool().parallelFor(width / headSize, [&](std::size_t begin, std::size_t end) {
                    (cache.*set)(projected.data() + begin * headSize, width,
                                 first + begin * headSize, (end - begin) * headSize);
                });
            };
            // Keys are stored before the value projection overwrites the same `projected` buffer,
            // so these two pairs must stay in this order.
            project(weights.key);
            store(&AudioAttentionCache::setKeys);
            project(weights.value);
            store(&AudioAttentionCache::setValues);
        }
    }
    // Tokens decoded against the previous window no longer apply; their self-cache rows stay but
    // are overwritten by later decodes.
    reset();
}

void WhisperDecoder::releaseAudio() {
    for (auto& layer : layers_) {
        layer.audio.release();
    }
    // With no audio rows, decode must wait for a new setAudio.
    audioRows_ = 0;
    reset();
}

void WhisperDecoder::reset() {
    length_ = 0;
}

std::vector<std::vector<float>> WhisperDecoder::decode(std::span<const WhisperToken> tokens,
                                                       std::span<const std::size_t> logitRows) {
    const auto& h = model_.hyperParameters();
    const auto& w = model_.weights();
    const auto state = static_cast<std::size_t>(h.textState);
    const std::size_t count = tokens.size();
    // Checked before any state changes, and it keeps the cache writes at positions length_ + i
    // inside textContext: with length_ 440, 10 tokens and textContext 448, this throws and the
    // decoder is unchanged.
    if (length_ + count > static_cast<std::size_t>(h.textContext)) {
        throw std::length_error("the tokens do not fit the text context");
    }
    std::vector<float> x(count * state);
    std::vector<float> position(state);
    for (std::size_t i = 0; i < count; ++i) {
        const WhisperToken token = tokens[i];
        // A bad token throws before length_ or any cache changes, so the decoder keeps its earlier
        // state.
        if (token < 0 || token >= h.vocabularySize) {
            throw std::out_of_range("token outside the vocabulary");
        }
        const WeightMatrix& embedding = weights_.tokenEmbedding();
        // Embedding row plus the position row at length_ + i, so positions continue from the
        // tokens already cached.
        dequantizeValues(embedding.type, embedding.row(token), state, x.data() + i * state);
        dequantizeValues(w.decoderPositions.type,
                         w.decoderPositions.row(static_cast<std::int64_t>(length_ + i)), state,
                         position.data());
        for (std::size_t j = 0; j < state; ++j) {
            x[i * state + j] += position[j];
        }
    }
    // Every block adds its output to x as a residual, and self-attention must run first because it
    // writes this call's keys.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const DecoderLayerWeights& layer = weights_.layers()[i];
        selfAttention(layer, layers_[i], x, count);
        crossAttention(layer, layers_[i], x, count);
        mlp(layer, x, count);
    }
    // Advanced only after every layer has written keys at positions length_ to length_ + count −
    // 1, which selfAttention locates through the old length_.
    length_ += count;

    // Only the requested rows are normalised and projected; each index counts within this call's
    // tokens, not absolute positions.
    std::vector<float> rows(logitRows.size() * state);
    for (std::size_t r = 0; r < logitRows.size(); ++r) {
        std::copy_n(x.data() + logitRows[r] * state, state, rows.data() + r * state);
    }
    std::vector<float> normed(rows.size());
    math_.layerNorm(rows.data(), static_cast<std::int64_t>(logitRows.size()),
                    static_cast<std::int64_t>(state), w.decoderNorm, normed.data());
    const auto vocabulary = static_cast<std::size_t>(h.vocabularySize);
    std::vector<float> logits(logitRows.size() * vocabulary);
    // The output projection reuses the token embedding matrix with no bias, giving vocabularySize
    // values per requested row.
    math_.linear(normed.data(), static_cast<std::int64_t>(logitRows.size()),
                 weights_.tokenEmbedding(), {}, logits.data());
    std::vector<std::vector<float>> result;
    for (std::size_t r = 0; r < logitRows.size(); ++r) {
        result.emplace_back(logits.begin() + static_cast<std::ptrdiff_t>(r * vocabulary),
                            logits.begin() + static_cast<std::ptrdiff_t>((r + 1) * vocabulary));
    }
    return result;
}

// Splits count × heads jobs among threads: with 8 heads, job 19 is token 2, head 3. Each head's
// keys begin head × textContext × headSize floats into the cache. The largest score is subtracted
// before exponentiation, and the value shiftedExp returns is used to normalise the weights.
// visible(i) sets how many cached keys token i sees.
template <typename Visible>
void WhisperDecoder::attend(const float* q, const float* keys, const float* values,
                            std::size_t count, Visible visible, float* out) {
    const auto& h = model_.hyperParameters();
    const auto state = static_cast<std::size_t>(h.textState);
    const auto heads = static_cast<std::size_t>(h.textHeads);
    const std::size_t headSize = state / heads;
    const float scale = 1.0f / std::sqrt(static_cast<float>(headSize));
    const auto context = static_cast<std::size_t>(h.textContext);
    math_.pool().parallelFor(count * heads, [&](std::size_t begin, std::size_t end) {
        // Reused for every job on a thread, so each thread makes few allocations.
        std::vector<float> scores;
        for (std::size_t job = begin; job < end; ++job) {
            const std::size_t i = job / heads, head = job % heads;
            const std::size_t offset = head * headSize;
            const std::size_t keyCount = visible(i);
            const float* headKeys = keys + head * context * headSize;
            const float* headValues = values + head * context * headSize;
            scores.resize(keyCount);
            const float* query = q + i * state + offset;
            float top = -INFINITY;
            for (std::size_t j = 0; j < keyCount; ++j) {
                scores[j] = scale * dotProduct(query, headKeys + j * headSize, headSize);
                top = std::max(top, scores[j]);
            }
            const float sum = VectorMath::shiftedExp(scores.data(), keyCount, top);
            float* target = out + i * state + offset;
            // Zeroed first because the values are accumulated into it, each weighted by its
            // normalised score.
            std::fill_n(target, headSize, 0.0f);
            for (std::size_t j = 0; j < keyCount; ++j) {
                VectorMath::addScaled(target, headValues + j * headSize, scores[j] / sum, headSize);
            }
        }
    });
}

void WhisperDecoder::selfAttention(const DecoderLayerWeights& layer, LayerCache& cache,
                                   std::vector<float>& x, std::size_t count) {
    const auto state = static_cast<std::size_t>(model_.hyperParameters().textState);
    const auto rows = static_cast<std::int64_t>(count);
    std::vector<float> normed(x.size()), q(x.size()), mixed(x.size());
    math_.layerNorm(x.data(), rows, static_cast<std::int64_t>(state), layer.selfAttentionNorm,
                    normed.data());
    std::vector<float> k(x.size()), v(x.size());
    const LinearAlgebra::Projection projections[] = {{layer.selfAttention.query, q.data()},
                                                     {layer.selfAttention.key, k.data()},
                                                     {layer.selfAttention.value, v.data()}};
    // One call computes the query, key and value projections of the normed tokens.
    math_.linear(normed.data(), rows, projections);
    // Each head's keys and values of the new tokens join the head's own rows of the cache.
    const auto& h = model_.hyperParameters();
    const auto heads = static_cast<std::size_t>(h.textHeads);
    const std::size_t headSize = state / heads;
    const auto context = static_cast<std::size_t>(h.textContext);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t head = 0; head < heads; ++head) {
            const std::size_t from = i * state + head * headSize;
            // Head-major layout: head 2, textContext 448, length_ 5 and token 1 land at row 2 ×
            // 448 + 6 = 902, times headSize.
            const std::size_t to = (head * context + length_ + i) * headSize;
            std::copy_n(k.data() + from, headSize, cache.selfKeys.data() + to);
            std::copy_n(v.data() + from, headSize, cache.selfValues.data() + to);
        }
    }
    const std::size_t before = length_;
    attend(
        q.data(), cache.selfKeys.data(), cache.selfValues.data(), count,
        [before](std::size_t i) { return before + i + 1; }, mixed.data());
    // normed is reused as the output of the out projection, then added to x.
    math_.linear(mixed.data(), rows, layer.selfAttention.out, normed.data());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] += normed[i];
    }
}

void WhisperDecoder::crossAttention(const DecoderLayerWeights& layer, const LayerCache& cache,
                                    std::vector<float>& x, std::size_t count) {
    const auto state = static_cast<std::size_t>(model_.hyperParameters().textState);
    const auto rows = static_cast<std::int64_t>(count);
    std::vector<float> normed(x.size()), q(x.size()), mixed(x.size());
    math_.layerNorm(x.data(), rows, static_cast<std::int64_t>(state), layer.crossAttentionNorm,
                    normed.data());
    // Only the queries are projected; the audio keys and values come from the cache filled by
    // setAudio.
    math_.linear(normed.data(), rows, layer.crossAttention.query, q.data());
    const auto heads = static_cast<std::size_t>(model_.hyperParameters().textHeads);
    const std::size_t headSize = state / heads;
    const float scale = 1.0f / std::sqrt(static_cast<float>(headSize));
    const std::size_t audioRows = audioRows_;
    math_.pool().parallelFor(count * heads, [&](std::size_t begin, std::size_t end) {
        // One score per audio row, allocated once per thread and reused for every job.
        std::vector<float> scores(audioRows);
        for (std::size_t job = begin; job < end; ++job) {
            const std::size_t i = job / heads, head = job % heads;
            cache.audio.attend(head, q.data() + i * state + head * headSize, scale, scores.data(),
                               mixed.data() + i * state + head * headSize);
        }
    });
    math_.linear(mixed.data(), rows, layer.crossAttention.out, normed.data());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] += normed[i];
    }
}

void WhisperDecoder::mlp(const DecoderLayerWeights& layer, std::vector<float>& x,
                         std::size_t count) {
    const auto state = static_cast<std::int64_t>(model_.hyperParameters().textState);
    const auto rows = static_cast<std::int64_t>(count);
    std::vector<float> normed(x.size()), delta(x.size());
    math_.layerNorm(x.data(), rows, state, layer.mlpNorm, normed.data());
    // The MLP result goes to delta and is then added to x as a residual.
    math_.feedForward(normed.data(), rows, layer.mlpUp, layer.mlpDown, delta.data());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] += delta[i];
    }
}

}  // namespace parlo
