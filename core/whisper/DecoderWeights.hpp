#ifndef PARLO_CORE_WHISPER_DECODERWEIGHTS_HPP
#define PARLO_CORE_WHISPER_DECODERWEIGHTS_HPP

#include <vector>

#include "core/whisper/LinearAlgebra.hpp"
#include "core/whisper/PageBuffer.hpp"
#include "core/whisper/WhisperModel.hpp"

namespace parlo {

// The weights the text decoder reads, as its arithmetic reads them fastest. Every token streams
// the decoder's matrices from memory once; where the kernels read grouped q5_0 with fewer
// instructions (DotKernels::q5_0Groups), the q5_0 matrices a token reads are regrouped once here,
// into memory of their own, and the model file's pages they came from are handed back, so the
// process holds the same amount of memory. Otherwise these are the model's own weights. Built
// once per model and arithmetic, on load (a tenth of a second for large-v3-turbo, shared among
// the threads).
class DecoderWeights {
  public:
    DecoderWeights(const WhisperModel& model, const LinearAlgebra& math);
    DecoderWeights(const DecoderWeights&) = delete;
    DecoderWeights& operator=(const DecoderWeights&) = delete;

    const WeightMatrix& tokenEmbedding() const { return tokenEmbedding_; }
    const std::vector<DecoderLayerWeights>& layers() const { return layers_; }
    // Whether any matrix was regrouped.
    bool grouped() const { return !storage_.empty(); }

  private:
    // `w` regrouped when it is q5_0 of whole groups, else `w` itself.
    WeightMatrix regrouped(const WhisperModel& model, const WeightMatrix& w, ThreadPool& pool);

    std::vector<PageBuffer<std::byte>> storage_;
    WeightMatrix tokenEmbedding_;
    std::vector<DecoderLayerWeights> layers_;
};

}  // namespace parlo

#endif
