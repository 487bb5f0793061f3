/*
 * Dispatches the `parlo` command line to a single action and returns its exit status: 0 for
 * success, 1 when an action fails or is unavailable, and 2 when the words themselves are wrong.
 * `run` tries each form in a fixed order, so the first match decides. Messages go to the streams
 * given to the constructor, and the probe, transcription environment and remote given there carry
 * out the actions.
 */
#include "cli/CommandLine.hpp"

#include <algorithm>

#include "core/ParloCore.hpp"
#include "core/update/AppVersion.hpp"
#include "core/stt/SpeechModelCheck.hpp"

namespace parlo {

int CommandLine::run(std::span<const std::string_view> arguments) {
    // The probe answers with its exit status alone and wins over anything else on the line.
    if (std::find(arguments.begin(), arguments.end(), "--ax-probe") != arguments.end()) {
        // An empty probe callback counts as a no, so the status is 1 instead of a call through an
        // empty std::function.
        return accessibilityProbe_ && accessibilityProbe_() ? 0 : 1;
    }
    // Only the first argument is compared, so the model check placed after another word falls
    // through to the unknown-option message.
    if (!arguments.empty() && arguments[0] == SpeechModelCheck::argument) {
        if (arguments.size() != 2) {
            err_ << "parlo: " << arguments[0] << " takes one model folder\n";
            return 2;
        }
        // The child's own status is returned unchanged, so the process that started it reads the
        // verdict from the exit code.
        return SpeechModelCheck::runChild(std::filesystem::path(arguments[1]));
    }
    if (!arguments.empty() && arguments[0] == "transcribe") {
        // Everything after `transcribe`, `--help` included, goes to TranscribeCommand, which has
        // its own usage text and statuses.
        return TranscribeCommand(out_, err_, transcription_).run(arguments.subspan(1));
    }
    // `--version` followed by anything else is not recognised here and ends as an unknown option.
    if (arguments.size() == 1 && (arguments[0] == "--version" || arguments[0] == "-V")) {
        out_ << "parlo " << AppVersion::current() << '\n';
        return 0;
    }
    if (!arguments.empty() &&
        (arguments[0] == "toggle" || arguments[0] == "finish" || arguments[0] == "status")) {
        // For example, `parlo status now` is a usage error (2), not a remote call with the extra
        // word ignored.
        if (arguments.size() > 1) {
            err_ << "parlo: '" << arguments[0] << "' takes no arguments\nTry 'parlo --help'.\n";
            return 2;
        }
        // An empty `remote_` is a failure (1), not a usage error, since the words were right.
        if (!remote_) {
            err_ << "parlo: the remote control is not available in this build\n";
            return 1;
        }
        // The command word is passed as given, and the callback's result becomes the exit status.
        return remote_(arguments[0]);
    }
    // An empty list prints help here, while startsApplication reports the same list as starting
    // the tray, so the outcome depends on which one the caller asks first.
    if (arguments.empty() ||
        (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))) {
        printHelp();
        return 0;
    }
    // Only the first word is named, e.g. `parlo -x -y` reports '-x'.
    err_ << "parlo: unknown option '" << arguments[0] << "'\nTry 'parlo --help'.\n";
    return 2;
}

void CommandLine::printHelp() {
    out_ << "Usage: parlo [OPTION]\n"
            "       parlo toggle | finish | status\n"
            "       parlo transcribe FILE [--engine system|whisper] [--model ID] [--polish]\n"
            "                             [-o OUT]\n"
            "Dictation for the Linux desktop: press the shortcut (Ctrl+Super+R unless you change\n"
            "it), speak, press Esc, and the text is typed at the cursor. Speech is recognised on\n"
            "this computer. Without a command, Parlo starts in the system tray (or, when it\n"
            "already runs, opens its settings).\n"
            "\n"
            "Commands:\n"
            "  toggle           start a dictation, or cancel the one being recorded, like the\n"
            "                   shortcut (bind it to a key in your desktop's settings where\n"
            "                   Parlo cannot take the shortcut itself, e.g. on Wayland)\n"
            "  finish           finish the dictation being recorded, like Esc\n"
            "  status           print what the running Parlo is doing\n"
            "  transcribe FILE  print the text spoken in an audio or video file\n"
            "                   ('parlo transcribe --help' tells more)\n"
            "\n"
            "Options:\n"
            "  -h, --help     show this help and exit\n"
            "  -V, --version  show the version and exit\n"
            "  --ax-probe     exit with 0 when Parlo may type into other applications (an X\n"
            "                 display with the XTEST extension), 1 otherwise\n"
            "  --check-speech-model FOLDER\n"
            "                 exit with 0 when the PocketSphinx model in FOLDER loads; Parlo\n"
            "                 checks a model this way before it loads it itself\n";
}

}  // namespace parlo
