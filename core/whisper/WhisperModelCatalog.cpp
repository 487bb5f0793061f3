#include "core/whisper/WhisperModelCatalog.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace parlo {

std::optional<std::string> WhisperModelCatalog::fileNameFor(std::string_view identifier) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kKnown = {{
        {"openai_whisper-large-v3-turbo", "ggml-large-v3-turbo-q5_0.bin"},
        {"openai_whisper-large-v3", "ggml-large-v3-q5_0.bin"},
        {"openai_whisper-base.en", "ggml-base.en.bin"},
    }};
    for (const auto& [known, file] : kKnown) {
        if (identifier == known) {
            return std::string(file);
        }
    }
    // The name becomes a file name in the model folder and part of a URL: only plain characters,
    // so it can neither leave the folder nor change the URL.
    const bool plain = std::all_of(identifier.begin(), identifier.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
    if (plain && identifier.size() > 9 && identifier.size() <= 128 &&
        identifier.starts_with("ggml-") && identifier.ends_with(".bin") &&
        identifier.find("..") == std::string_view::npos) {
        return std::string(identifier);
    }
    return std::nullopt;
}

std::string WhisperModelCatalog::urlFor(std::string_view baseURL, std::string_view fileName) {
    std::string url(baseURL);
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url + "/" + std::string(fileName);
}

}  // namespace parlo
