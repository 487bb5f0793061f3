#ifndef PARLO_CORE_WHISPER_WHISPERMODEL_HPP
#define PARLO_CORE_WHISPER_WHISPERMODEL_HPP

#include <filesystem>

#include "core/whisper/WhisperModelFile.hpp"
#include "core/whisper/WhisperVocabulary.hpp"
#include "core/whisper/WhisperWeights.hpp"

namespace parlo {

// A Whisper model ready to run: the parsed file, its vocabulary and its weights, every tensor
// present with the shape the hyper-parameters call for. Immutable once built; safe to share.
class WhisperModel {
  public:
    // Throws WhisperModelError for a file that is not a usable model, std::system_error when it
    // cannot be read.
    static WhisperModel load(const std::filesystem::path& path);
    explicit WhisperModel(WhisperModelFile file);

    const WhisperHyperParameters& hyperParameters() const { return file_.hyperParameters(); }
    const std::vector<float>& melFilters() const { return file_.melFilters(); }
    const WhisperVocabulary& vocabulary() const { return vocabulary_; }
    const WhisperWeights& weights() const { return weights_; }
    std::size_t fileSize() const { return file_.fileSize(); }
    // For a part of the weights that a copy has replaced (see WhisperModelFile).
    void releasePages(std::span<const std::byte> range) const { file_.releasePages(range); }

  private:
    WhisperModelFile file_;
    WhisperVocabulary vocabulary_;
    WhisperWeights weights_;
};

}  // namespace parlo

#endif
