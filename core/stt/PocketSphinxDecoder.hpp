#ifndef PARLO_CORE_STT_POCKETSPHINXDECODER_HPP
#define PARLO_CORE_STT_POCKETSPHINXDECODER_HPP

#include <filesystem>
#include <memory>
#include <span>
#include <string>

struct ps_decoder_s;
struct cmd_ln_s;

namespace parlo {

// One PocketSphinx decoder over a US-English model folder laid out as Debian's
// pocketsphinx-en-us package lays it out. Loading takes a while; decoding one recording is
// quicker, so a decoder is made once and reused. Not safe for two threads at once.
class PocketSphinxDecoder {
  public:
    // The files a model folder must hold.
    static std::filesystem::path acousticModel(const std::filesystem::path& folder);
    static std::filesystem::path languageModel(const std::filesystem::path& folder);
    static std::filesystem::path dictionary(const std::filesystem::path& folder);
    static bool isInstalled(const std::filesystem::path& folder);

    // Where the library's own messages go: nowhere, or standard error for a process that
    // reports on loading a model (they name the file it was reading when it failed).
    enum class LibraryLog { quiet, standardError };

    // Loads the model; throws STTError::engineFailed when PocketSphinx cannot. The library ends
    // the process itself on some damaged files: load a model of unknown state through
    // SpeechModelCheck first.
    explicit PocketSphinxDecoder(const std::filesystem::path& folder,
                                 LibraryLog log = LibraryLog::quiet);
    ~PocketSphinxDecoder();
    PocketSphinxDecoder(const PocketSphinxDecoder&) = delete;
    PocketSphinxDecoder& operator=(const PocketSphinxDecoder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    // The words heard in one whole recording of 16 kHz mono floats, lower case, separated by
    // single spaces; empty when nothing was recognised. Throws STTError::engineFailed.
    std::string decode(std::span<const float> samples);

  private:
    struct ConfigFree {
        void operator()(cmd_ln_s* config) const;
    };
    struct DecoderFree {
        void operator()(ps_decoder_s* decoder) const;
    };

    std::filesystem::path folder_;
    std::unique_ptr<cmd_ln_s, ConfigFree> config_;
    std::unique_ptr<ps_decoder_s, DecoderFree> decoder_;
};

}  // namespace parlo

#endif
