/*
 * Turns the words after "transcribe" into a TranscribeOptions in one pass, and at the first thing
 * that does not fit throws std::invalid_argument through reject() with a sentence for the user.
 * Bare words and "-" name the file, flags set a field, and options with a value take it after '='
 * or from the next word. The checks that need the whole line (a file was given, it is not standard
 * input, no model with the system engine) run after the loop, and a help request skips them.
 */
#include "cli/TranscribeOptions.hpp"

#include <stdexcept>

#include "core/whisper/WhisperModelCatalog.hpp"

namespace parlo {
namespace {

[[noreturn]] void reject(const std::string& message) {
    throw std::invalid_argument(message);
}

}  // namespace

TranscribeOptions TranscribeOptions::parse(std::span<const std::string_view> arguments) {
    TranscribeOptions options;
    std::optional<std::filesystem::path> file;
    bool optionsEnded = false;
    bool standardInput = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // After "--" every word is a file name, even "-h"; before it, a lone "-" is also taken as
        // the file so that it can be rejected below as standard input.
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            if (file) {
                reject("only one file at a time ('" + file->string() + "' and '" +
                       std::string(argument) + "')");
            }
            file = std::filesystem::path(argument);
            // Only a "-" before "--" means standard input; "-- -" names a file called '-'.
            standardInput = !optionsEnded && argument == "-";
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "--polish") {
            options.polish = true;
            continue;
        }
        // Options with a value: "--engine whisper" or "--engine=whisper".
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Only the first '=' splits, so "--output=a=b" names the file "a=b". "--engine=" gives an
        // empty value, which the checks below reject instead of taking the next word.
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name != "--engine" && name != "--model" && name != "-o" && name != "--output") {
            reject("unknown option '" + std::string(argument) + "'");
        }
        if (!value) {
            // The next word is taken as it stands, even when it looks like an option: "-o
            // --polish" writes to a file named '--polish'.
            if (i + 1 >= arguments.size()) {
                reject("option '" + std::string(name) + "' needs a value");
            }
            value = arguments[++i];
        }
        if (name == "--engine") {
            if (*value != "system" && *value != "whisper") {
                reject("the engine is 'system' or 'whisper', not '" + std::string(*value) + "'");
            }
            options.engine = std::string(*value);
        } else if (name == "--model") {
            if (value->empty()) {
                reject("option '--model' needs a model name");
            }
            // The name is checked against the model catalogue here, so a misspelt model fails
            // before any audio is decoded.
            if (!WhisperModelCatalog::fileNameFor(*value)) {
                reject("there is no Whisper model '" + std::string(*value) +
                       "'; the models are openai_whisper-large-v3-turbo, "
                       "openai_whisper-large-v3 and openai_whisper-base.en");
            }
            options.model = std::string(*value);
        } else {
            if (value->empty()) {
                reject("option '" + std::string(name) + "' needs a file name");
            }
            // "-o -" is standard output, as usual.
            options.output =
                *value == "-" ? std::nullopt : std::optional(std::filesystem::path(*value));
        }
    }
    // With --help the file and the later checks do not matter, so "transcribe --help" alone
    // succeeds; an unknown option has already thrown by now.
    if (options.help) {
        return options;
    }
    if (!file) {
        reject("which file? Give the audio or video file to transcribe");
    }
    if (standardInput) {
        // The decoder needs to seek in most containers; a pipe cannot.
        reject(
            "audio cannot be read from standard input; save it to a file and name that file "
            "(a file named '-' is './-')");
    }
    // Only an explicit "--engine system" conflicts; with no --engine the engine setting decides
    // later, so --model alone is accepted.
    if (options.model && options.engine == "system") {
        reject("'--model' chooses a Whisper model; it does not go with '--engine system'");
    }
    options.file = std::move(*file);
    return options;
}

}  // namespace parlo
