/*
 * Wraps one PocketSphinx decoder. The constructor builds a configuration from the three model
 * paths and then a decoder from it; each is owned by a unique_ptr whose deleter calls the
 * library's free function. decode() turns float samples into 16-bit PCM and runs them as one
 * utterance, and isInstalled() checks the same paths the constructor loads. Members are destroyed
 * in reverse order of declaration, so the decoder is freed before the configuration it was made
 * from.
 */
#include "core/stt/PocketSphinxDecoder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <pocketsphinx.h>

#include "core/stt/STTError.hpp"

namespace parlo {

namespace fs = std::filesystem;

namespace {

std::int16_t toPcm16(float sample) {
    if (!std::isfinite(sample)) {
        return 0;
    }
    const float scaled = std::clamp(sample, -1.0F, 1.0F) * 32767.0F;
    return static_cast<std::int16_t>(std::lround(scaled));
}

}  // namespace

void PocketSphinxDecoder::ConfigFree::operator()(cmd_ln_s* config) const {
    cmd_ln_free_r(config);
}

void PocketSphinxDecoder::DecoderFree::operator()(ps_decoder_s* decoder) const {
    ps_free(decoder);
}

fs::path PocketSphinxDecoder::acousticModel(const fs::path& folder) {
    return folder / "en-us";
}
fs::path PocketSphinxDecoder::languageModel(const fs::path& folder) {
    return folder / "en-us.lm.bin";
}
fs::path PocketSphinxDecoder::dictionary(const fs::path& folder) {
    return folder / "cmudict-en-us.dict";
}

bool PocketSphinxDecoder::isInstalled(const fs::path& folder) {
    std::error_code ignored;
    // With the error_code overloads, a missing or unreachable file reads as false instead of
    // throwing.
    return fs::is_regular_file(acousticModel(folder) / "mdef", ignored) &&
           fs::is_regular_file(languageModel(folder), ignored) &&
           fs::is_regular_file(dictionary(folder), ignored);
}

PocketSphinxDecoder::PocketSphinxDecoder(const fs::path& folder, LibraryLog log) : folder_(folder) {
    const std::string hmm = acousticModel(folder).string();
    const std::string lm = languageModel(folder).string();
    const std::string dict = dictionary(folder).string();
    // The library's progress chatter would go to the terminal; failures are reported below.
    // Without -logfn it writes to standard error.
    const char* logOption = log == LibraryLog::quiet ? "-logfn" : nullptr;
    // The option list ends at the first null pointer, so with standardError it stops at logOption
    // and "/dev/null" is not read.
    config_.reset(cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(),
                              "-dict", dict.c_str(), logOption, "/dev/null", nullptr));
    if (!config_) {
        throw STTError::engineFailed("invalid PocketSphinx configuration");
    }
    decoder_.reset(ps_init(config_.get()));
    if (!decoder_) {
        throw STTError::engineFailed("PocketSphinx could not load the model in " + folder.string());
    }
}

PocketSphinxDecoder::~PocketSphinxDecoder() = default;

std::string PocketSphinxDecoder::decode(std::span<const float> samples) {
    // The whole recording in one call: the decoder then normalises over all of it, which
    // recognises better than feeding it piece by piece.
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), toPcm16);

    if (ps_start_utt(decoder_.get()) < 0) {
        throw STTError::engineFailed("ps_start_utt failed");
    }
    const int processed = ps_process_raw(decoder_.get(), pcm.data(), pcm.size(), FALSE, TRUE);
    // The utterance is ended before either result is checked, so a failed ps_process_raw still
    // closes the utterance that ps_start_utt opened.
    const int ended = ps_end_utt(decoder_.get());
    if (processed < 0) {
        throw STTError::engineFailed("ps_process_raw failed");
    }
    if (ended < 0) {
        throw STTError::engineFailed("ps_end_utt failed");
    }
    std::int32_t score = 0;
    const char* hypothesis = ps_get_hyp(decoder_.get(), &score);
    return hypothesis != nullptr ? hypothesis : "";
}

}  // namespace parlo
