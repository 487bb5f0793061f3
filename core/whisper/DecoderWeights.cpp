#include "core/whisper/DecoderWeights.hpp"

#include "core/whisper/Q5_0Groups.hpp"

namespace parlo {

// Copies the model's weight descriptions. Only with native arithmetic and a kernel set that has
// q5_0Groups does it replace the token embedding and eight matrices per layer with regrouped
// copies.
DecoderWeights::DecoderWeights(const WhisperModel& model, const LinearAlgebra& math)
    : tokenEmbedding_(model.weights().tokenEmbedding), layers_(model.weights().decoderLayers) {
    if (math.arithmetic() != LinearAlgebra::Arithmetic::native ||
        math.kernels().q5_0Groups == nullptr) {
        return;
    }
    ThreadPool& pool = math.pool();
    tokenEmbedding_ = regrouped(model, tokenEmbedding_, pool);
    // The audio's keys and values are read once per window, by the many-row products.
    for (auto& layer : layers_) {
        for (auto* w :
             {&layer.selfAttention.query, &layer.selfAttention.key, &layer.selfAttention.value,
              &layer.selfAttention.out, &layer.crossAttention.query, &layer.crossAttention.out,
              &layer.mlpUp, &layer.mlpDown}) {
            w->weight = regrouped(model, w->weight, pool);
        }
    }
}

WeightMatrix DecoderWeights::regrouped(const WhisperModel& model, const WeightMatrix& w,
                                       ThreadPool& pool) {
    constexpr std::size_t kGroupValues = kQ5_0GroupBlocks * kQuantBlockValues;
    // Any matrix that is not q5_0 with whole groups per row is returned as it is.
    if (w.type != GgmlType::q5_0 || w.columns % kGroupValues != 0) {
        return w;
    }
    // Regrouping keeps the byte count, so the copy matches the original's size and the threads
    // split the work by whole groups.
    PageBuffer<std::byte> copy(w.data.size());
    pool.parallelFor(
        w.data.size() / kQ5_0GroupBytes,
        [&](std::size_t begin, std::size_t end) {
            groupQ5_0(w.data.data() + begin * kQ5_0GroupBytes, end - begin,
                      copy.data() + begin * kQ5_0GroupBytes);
        },
        1024);
    // The model's pages are handed back only after every group has been copied. storage_ owns the
    // bytes the returned matrix points at.
    model.releasePages(w.data);
    const WeightMatrix result{GgmlType::q5_0x4, w.rows, w.columns, copy.span()};
    storage_.push_back(std::move(copy));
    return result;
}

}  // namespace parlo
