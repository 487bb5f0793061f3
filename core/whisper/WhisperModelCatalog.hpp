#ifndef PARLO_CORE_WHISPER_WHISPERMODELCATALOG_HPP
#define PARLO_CORE_WHISPER_WHISPERMODELCATALOG_HPP

#include <optional>
#include <string>
#include <string_view>

namespace parlo {

// Which hub file a Whisper model identifier stands for, and where it is fetched from.
class WhisperModelCatalog {
  public:
    // The folder of the model repository on the hub; the setting `whisperModelBaseURL` replaces it.
    static constexpr std::string_view kDefaultBaseURL =
        "https://huggingface.co/ggerganov/whisper.cpp/resolve/main";
    static constexpr std::string_view kBaseURLSetting = "whisperModelBaseURL";

    // "openai_whisper-large-v3-turbo" → "ggml-large-v3-turbo-q5_0.bin", and the other two
    // identifiers Parlo offers; an identifier that is itself a file name "ggml-….bin" (letters,
    // digits, '.', '-', '_') names that file. Anything else: nullopt.
    static std::optional<std::string> fileNameFor(std::string_view identifier);

    // base + "/" + file, without doubling a slash the base already ends with.
    static std::string urlFor(std::string_view baseURL, std::string_view fileName);
};

}  // namespace parlo

#endif
