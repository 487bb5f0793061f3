/*
 * Decides whether a model folder loads by having a child copy of the program load it, and caches
 * the answer. problem() fingerprints the model files with stampsOf() and reruns runCheck() only
 * when the folder or any stamp differs. runCheck() turns the child's ending and its standard
 * error, parsed by PocketSphinxLoadLog, into a sentence for the user. runChild() is the code the
 * child runs.
 */
#include "core/stt/SpeechModelCheck.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "core/stt/PocketSphinxDecoder.hpp"
#include "core/stt/PocketSphinxLoadLog.hpp"
#include "core/stt/STTError.hpp"
#include "core/util/ChildProcessOutput.hpp"

namespace parlo {
namespace {

namespace fs = std::filesystem;

// The stamps of every file the library reads from `folder`, in a fixed order.
std::vector<std::optional<FileStamp>> stampsOf(const fs::path& folder) {
    std::vector<fs::path> files{PocketSphinxDecoder::languageModel(folder),
                                PocketSphinxDecoder::dictionary(folder)};
    std::error_code error;
    for (fs::directory_iterator entry(PocketSphinxDecoder::acousticModel(folder), error), end;
         !error && entry != end; entry.increment(error)) {
        files.push_back(entry->path());
    }
    // The language model and dictionary stay first; sorting the acoustic model's entries makes the
    // list independent of directory order, so an unchanged folder compares equal. A missing
    // acoustic folder stops the loop and leaves just two stamps.
    std::sort(files.begin() + 2, files.end());
    std::vector<std::optional<FileStamp>> stamps;
    stamps.reserve(files.size());
    for (const fs::path& file : files) {
        stamps.push_back(FileStamp::of(file));
    }
    return stamps;
}

std::string why(const ChildProcessOutput& child, const PocketSphinxLoadLog& log) {
    if (log.error()) {
        return *log.error();
    }
    // Without a library message, the reason comes from how the child ended, such as the signal's
    // description when it was killed.
    switch (child.ending) {
        case ChildProcessOutput::Ending::signalled:
            return std::string("the speech engine crashed reading it: ") + ::strsignal(child.code);
        case ChildProcessOutput::Ending::timedOut:
            return "the speech engine was still reading it after " +
                   std::to_string(SpeechModelCheck::deadline.count()) + " s";
        default:
            return "the speech engine stopped reading it";
    }
}

}  // namespace

std::optional<std::string> SpeechModelCheck::problem(const fs::path& folder) {
    std::vector<std::optional<FileStamp>> stamps = stampsOf(folder);
    // A cached nullopt (the model loaded) is reused too, so an unchanged good model spawns no
    // child.
    if (!checked_ || checked_->folder != folder || checked_->stamps != stamps) {
        checked_ = Checked{folder, std::move(stamps), runCheck(folder)};
    }
    return checked_->problem;
}

std::optional<std::string> SpeechModelCheck::runCheck(const fs::path& folder) const {
    const std::string arguments[] = {std::string(argument), folder.string()};
    const ChildProcessOutput child = ChildProcessOutput::run(executable_, arguments, deadline);
    if (child.ending == ChildProcessOutput::Ending::exited && child.code == 0) {
        return std::nullopt;
    }
    if (child.ending == ChildProcessOutput::Ending::notStarted) {
        // Without the check the model cannot be loaded safely.
        return "The speech model in " + folder.string() +
               " could not be checked: " + executable_.string() + " did not start.";
    }
    const PocketSphinxLoadLog log(child.standardError, folder);
    if (log.file()) {
        return "The speech model file " + log.file()->string() + " is damaged (" + why(child, log) +
               "). Reinstall the model or choose another model folder.";
    }
    return "The speech model in " + folder.string() + " could not be loaded (" + why(child, log) +
           ").";
}

int SpeechModelCheck::runChild(const fs::path& folder) {
    try {
        const PocketSphinxDecoder decoder(folder, PocketSphinxDecoder::LibraryLog::standardError);
        return 0;
    } catch (const STTError& error) {
        // The "ERROR: " prefix makes the load log read this line as an error, so the reason
        // reaches the user when the library printed no error before it.
        std::cerr << "ERROR: " << error.reason() << '\n';
        return 1;
    }
}

}  // namespace parlo
