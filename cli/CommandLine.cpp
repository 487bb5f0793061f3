#include "cli/CommandLine.hpp"

#include <algorithm>

#include "core/ParloCore.hpp"

namespace parlo {

int CommandLine::run(std::span<const std::string_view> arguments) {
    // The probe answers with its exit status alone and wins over anything else on the line.
    if (std::find(arguments.begin(), arguments.end(), "--ax-probe") != arguments.end()) {
        return accessibilityProbe_ && accessibilityProbe_() ? 0 : 1;
    }
    if (!arguments.empty() && arguments[0] == "transcribe") {
        return TranscribeCommand(out_, err_, transcription_).run(arguments.subspan(1));
    }
    if (arguments.size() == 1 && (arguments[0] == "--version" || arguments[0] == "-V")) {
        out_ << "parlo " << ParloCore::version << '\n';
        return 0;
    }
    // The tray application is not in this build yet; without options, say what is.
    if (arguments.empty() ||
        (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))) {
        printHelp();
        return 0;
    }
    err_ << "parlo: unknown option '" << arguments[0] << "'\nTry 'parlo --help'.\n";
    return 2;
}

void CommandLine::printHelp() {
    out_ << "Usage: parlo [OPTION]\n"
            "       parlo transcribe FILE [--engine system|whisper] [--model ID] [--polish]\n"
            "                             [-o OUT]\n"
            "Dictation for the Linux desktop: press the shortcut, speak, press Esc, and the text\n"
            "is typed at the cursor. Speech is recognised on this computer.\n"
            "\n"
            "Commands:\n"
            "  transcribe FILE  print the text spoken in an audio or video file\n"
            "                   ('parlo transcribe --help' tells more)\n"
            "\n"
            "Options:\n"
            "  -h, --help     show this help and exit\n"
            "  -V, --version  show the version and exit\n"
            "  --ax-probe     exit with 0 when Parlo may type into other applications (an X\n"
            "                 display with the XTEST extension), 1 otherwise\n";
}

}  // namespace parlo
