#include "core/stt/PocketSphinxLoadLog.hpp"

#include <array>
#include <utility>

#include "core/stt/PocketSphinxDecoder.hpp"

namespace parlo {
namespace {

namespace fs = std::filesystem;

bool isMessage(std::string_view line) {
    return line.starts_with("INFO:") || line.starts_with("WARN:") || line.starts_with("ERROR:") ||
           line.starts_with("FATAL:");
}

bool isError(std::string_view line) {
    return line.starts_with("ERROR:") || line.starts_with("FATAL:");
}

// `ERROR: "tmat.c", line 159: Failed to read header` -> `Failed to read header`.
std::string withoutPosition(std::string_view line) {
    const auto position = line.find(", line ");
    if (position != std::string_view::npos) {
        const auto colon = line.find(": ", position);
        if (colon != std::string_view::npos) {
            line.remove_prefix(colon + 2);
        }
    } else {
        line.remove_prefix(line.find(':') + 1);
    }
    while (!line.empty() && (line.front() == ' ')) {
        line.remove_prefix(1);
    }
    return std::string(line);
}

// A file of `folder` the line names by its path.
std::optional<fs::path> namedFile(std::string_view line, const fs::path& folder) {
    const std::string prefix = folder.string();
    for (auto at = line.find(prefix); at != std::string_view::npos;
         at = line.find(prefix, at + 1)) {
        std::string_view rest = line.substr(at + prefix.size());
        const auto end = rest.find_first_of(" \t'\":),");
        rest = rest.substr(0, end);
        std::error_code ignored;
        const fs::path candidate = folder / fs::path(rest).relative_path();
        if (!rest.empty() && fs::is_regular_file(candidate, ignored)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Messages about a file that do not name it.
std::optional<fs::path> impliedFile(std::string_view line, const fs::path& folder) {
    if (line.find("ngram_model") != std::string_view::npos) {
        return PocketSphinxDecoder::languageModel(folder);  // the language model's reader
    }
    if (line.find("Number of streams does not match") != std::string_view::npos) {
        // The feature parameters disagree with the acoustic model's densities.
        return PocketSphinxDecoder::acousticModel(folder) / "feat.params";
    }
    return std::nullopt;
}

}  // namespace

PocketSphinxLoadLog::PocketSphinxLoadLog(std::string_view log, const fs::path& folder) {
    while (!log.empty()) {
        const auto end = log.find('\n');
        read(log.substr(0, end), folder);
        log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    }
}

void PocketSphinxLoadLog::read(std::string_view line, const fs::path& folder) {
    if (error_ || !isMessage(line)) {
        return;  // after the failure, or the configuration dump or a message's continuation
    }
    if (isError(line) && line.find("\"dict.c\"") != std::string_view::npos) {
        return;  // a dictionary entry it skips, which loading survives
    }
    auto file = impliedFile(line, folder);
    if (!file) {
        file = namedFile(line, folder);
    }
    if (file) {
        file_ = std::move(file);
    }
    if (isError(line)) {
        // The first error is the failure; what follows are the library's attempts at another
        // way to read the model, naming files that are fine.
        error_ = withoutPosition(line);
    }
}

}  // namespace parlo
