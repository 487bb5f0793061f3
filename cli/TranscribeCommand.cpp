/*
 * Runs `parlo transcribe`. It parses the options, checks the output destination, and builds a
 * speech engine from the options or the user's settings. With --polish it also builds a local
 * language-model editor, then hands the file to FileTranscription. Progress and notes go to
 * standard error through one ProgressLine, and the text goes to the output file or standard
 * output. Usage errors return 2, failures 1 and success 0, with `write` settling the status once
 * the transcription is done.
 */
#include "cli/TranscribeCommand.hpp"

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/EmptySecretStore.hpp"
#include "cli/OutputFile.hpp"
#include "cli/ProgressLine.hpp"
#include "core/app/SpeechEngines.hpp"
#include "core/editor/LocalModelEditor.hpp"
#include "core/pipeline/FileTranscription.hpp"
#include "core/pipeline/TranscribeErrorText.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/shape/ShapeStore.hpp"
#include "core/stt/SystemSTTEngine.hpp"
#include "core/stt/WhisperEngine.hpp"
#include "core/util/SyslogLogger.hpp"

namespace parlo {
namespace {

// Audio longer than this gets a line saying how much there is to transcribe.
constexpr std::size_t longAudioSamples = 30 * 16'000;

// At 16,000 samples a second, 1,520,000 samples are 95 seconds, written as 1:35. Minutes are not
// capped, so 2 hours prints as 120:00.
std::string duration(std::size_t samples) {
    const std::size_t seconds = samples / 16'000;
    char text[32];
    std::snprintf(text, sizeof text, "%zu:%02zu", seconds / 60, seconds % 60);
    return text;
}

// The process's file-creation mask, so a saved transcript gets the permissions any new file of
// the user's would.
mode_t fileCreationMask() {
    // The line reads like "Umask:\t0022"; stoul skips the tab and reads octal, giving 022. If the
    // line is missing, 022 is assumed.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    return 022;
}

}  // namespace

void TranscribeCommand::printUsage(std::ostream& out) {
    out << "Usage: parlo transcribe FILE [--engine system|whisper] [--model ID] [--polish]\n"
           "                        [-o OUT]\n"
           "Transcribes the first audio track of an audio or video file on this computer and\n"
           "prints the text.\n"
           "\n"
           "  --engine system|whisper  the speech engine (default: the one chosen in Parlo)\n"
           "  --model ID               the Whisper model, e.g. openai_whisper-base.en; downloaded\n"
           "                           once (default: the one chosen in Parlo)\n"
           "  --polish                 clean the text up with the local language model\n"
           "  -o, --output OUT         write the text to OUT instead of standard output\n";
}

int TranscribeCommand::run(std::span<const std::string_view> arguments) {
    TranscribeOptions options;
    try {
        // A malformed option list throws invalid_argument and is a usage error (2).
        options = TranscribeOptions::parse(arguments);
    } catch (const std::invalid_argument& error) {
        err_ << "parlo transcribe: " << error.what() << "\nTry 'parlo transcribe --help'.\n";
        return 2;
    }
    if (options.help) {
        printUsage(out_);
        return 0;
    }
    std::shared_ptr<Logger> logger = environment_.logger;
    if (!logger) {
        // Without a logger from the environment, messages go to syslog.
        logger = std::make_shared<SyslogLogger>();
    }
    return transcribe(options, *logger);
}

int TranscribeCommand::transcribe(const TranscribeOptions& options, Logger& logger) {
    // Checked before the work: a transcript must never be lost to a destination that cannot take
    // it, nor overwrite the recording it came from.
    std::optional<OutputFile> output;
    if (options.output) {
        try {
            // With umask 022 a new transcript gets 0644.
            output = OutputFile::prepare(*options.output, options.file, 0666 & ~fileCreationMask());
        } catch (const OutputFile::Refused& refused) {
            err_ << "parlo transcribe: " << refused.what() << '\n';
            return 2;
        } catch (const std::exception& error) {
            err_ << "parlo transcribe: " << error.what() << '\n';
            return 1;
        }
    }
    ProgressLine progress(err_, environment_.errorIsTerminal);
    std::string text;
    try {
        UserDefaults settings(environment_.paths.settingsFile(), logger);
        if (const auto notice = settings.damagedFileNotice()) {
            // The choices in it (the engine, the model) are gone for this run: say so.
            progress.note(*notice);
        }
        // An explicit --engine wins over the settings. Any value other than the Whisper one
        // selects the system engine.
        const bool whisper = options.engine ? *options.engine == SpeechEngines::whisperValue
                                            : SpeechEngines::selectsWhisper(settings);
        std::unique_ptr<STTEngine> engine;
        if (whisper) {
            // --model overrides the settings' model only for Whisper, and the system engine
            // ignores it.
            const std::string model = options.model.value_or(SpeechEngines::whisperModel(settings));
            WhisperEngine::Options engineOptions;
            engineOptions.modelFolder = environment_.paths.modelFolder();
            engine = std::make_unique<WhisperEngine>(model, settings, engineOptions);
            // Fetched here rather than inside the transcription, so the download shows.
            engine->prepare([&](double fraction) {
                // A report of 1.0 draws no line, and finish then closes any open redrawn line
                // before the next output.
                if (fraction < 1.0) {
                    progress.update("Downloading the Whisper model " + model + "…", fraction);
                }
            });
            progress.finish();
        } else {
            engine = std::make_unique<SystemSTTEngine>(settings, logger, environment_.executable);
        }

        std::unique_ptr<SecretStore> secrets;
        std::unique_ptr<LocalModelEditor> editor;
        if (options.polish) {
            // Without a secrets factory, an empty store is used, so a server that needs an API key
            // reports it missing.
            secrets = environment_.secrets ? environment_.secrets()
                                           : std::make_unique<EmptySecretStore>();
            editor = std::make_unique<LocalModelEditor>(settings, *secrets, logger);
            if (const auto why = editor->unavailableReason()) {
                progress.note("No local language model is used (" + *why +
                              "); the text is not cleaned up.");
                // Resetting the editor makes the transcription get a null editor below, so the
                // text stays as recognised.
                editor.reset();
            }
        }

        const ShapeStore shapes(settings);
        const auto result = FileTranscription::run(
            options.file, *engine, editor.get(), shapes, [&](std::size_t samples) {
                // The callback receives the total sample count, and only audio longer than 480,000
                // samples (30 seconds) gets a note.
                if (samples > longAudioSamples) {
                    progress.note("Transcribing " + duration(samples) + " of audio…");
                }
            });
        text = result.text;
        if (result.cleanupProblem) {
            progress.note("The text is not cleaned up: " + *result.cleanupProblem + ".");
        }
    } catch (...) {
        progress.finish();
        err_ << describeTranscribeError(std::current_exception()) << '\n';
        return 1;
    }
    // The output file is left untouched, and the status is still 1.
    if (text.empty()) {
        // Nothing to write: an earlier transcript at the output stays as it is.
        err_ << "parlo transcribe: no speech was recognised in " << options.file.string() << '\n';
        return 1;
    }
    return write(output, text) ? 0 : 1;
}

// Returns true only when the text reached the intended place. If the file write fails, the text
// still goes to standard output, but the status is 1.
bool TranscribeCommand::write(const std::optional<OutputFile>& output, const std::string& text) {
    if (output) {
        try {
            // The text gets a trailing newline in the file as well as on standard output.
            output->write(text + "\n");
            return true;
        } catch (const std::exception& error) {
            // The work is done: the text goes where it can still be read.
            err_ << "parlo transcribe: " << error.what() << "; the text follows\n";
        }
    }
    out_ << text << '\n' << std::flush;
    if (!out_) {
        err_ << "parlo transcribe: cannot write the text to standard output\n";
        return false;
    }
    // With -o this point is reached only after the file write failed, so it returns false. Without
    // -o a successful print returns true.
    return !output;
}

}  // namespace parlo
