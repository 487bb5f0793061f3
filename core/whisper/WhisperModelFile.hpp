#ifndef PARLO_CORE_WHISPER_WHISPERMODELFILE_HPP
#define PARLO_CORE_WHISPER_WHISPERMODELFILE_HPP

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/whisper/MappedFile.hpp"
#include "core/whisper/TensorView.hpp"
#include "core/whisper/WhisperHyperParameters.hpp"

namespace parlo {

// The contents of a ggml Whisper model file: magic, hyper-parameters, mel filters, the text
// vocabulary and the named tensors. Every count, size and offset is checked against the file
// before it is used; a file that does not hold what it announces throws WhisperModelError.
// Tensor data is not copied: views point into the file's bytes.
class WhisperModelFile {
  public:
    static constexpr std::uint32_t kMagic = 0x67676d6c;  // "ggml" read as a little-endian word
    static constexpr int kFilterBins = 201;              // n_fft 400 / 2 + 1

    // Maps the file and parses it; the mapping lives as long as the returned object.
    static WhisperModelFile open(const std::filesystem::path& path);
    // Parses bytes that the caller keeps alive for the life of the returned object.
    static WhisperModelFile parse(std::span<const std::byte> bytes);

    const WhisperHyperParameters& hyperParameters() const { return hyper_; }
    // melBins rows of kFilterBins weights each, row after row.
    const std::vector<float>& melFilters() const { return melFilters_; }
    // The byte strings of the tokens the file lists (text tokens, possibly names of special
    // tokens after them), viewing the file's bytes.
    std::vector<std::string_view> tokens() const;
    const std::map<std::string, TensorView, std::less<>>& tensors() const { return tensors_; }
    // The named tensor, or nullptr.
    const TensorView* find(std::string_view name) const;
    std::size_t fileSize() const { return fileSize_; }
    // Hands the whole pages of a mapped file within `range` back to the system (see MappedFile);
    // nothing for caller-owned bytes.
    void releasePages(std::span<const std::byte> range) const {
        if (mapping_) {
            mapping_->releasePages(range);
        }
    }

  private:
    WhisperModelFile() = default;

    std::shared_ptr<const MappedFile> mapping_;  // null when parsing caller-owned bytes
    std::size_t fileSize_ = 0;
    WhisperHyperParameters hyper_;
    std::vector<float> melFilters_;
    std::span<const std::byte> tokenList_;  // the listed tokens, each after its length
    std::size_t tokenCount_ = 0;
    std::map<std::string, TensorView, std::less<>> tensors_;
};

}  // namespace parlo

#endif
