#ifndef PARLO_CORE_PIPELINE_FILETRANSCRIBESTATUS_HPP
#define PARLO_CORE_PIPELINE_FILETRANSCRIBESTATUS_HPP

#include <string>
#include <utility>

namespace parlo {

// The state of the one file transcription the Transcribe tab shows.
struct FileTranscribeStatus {
    enum class Kind { idle, decoding, transcribing, done, failed };

    Kind kind = Kind::idle;
    std::string message;  // the user-facing message of `failed`; empty otherwise

    static FileTranscribeStatus idle() { return {Kind::idle, {}}; }
    static FileTranscribeStatus decoding() { return {Kind::decoding, {}}; }
    static FileTranscribeStatus transcribing() { return {Kind::transcribing, {}}; }
    static FileTranscribeStatus done() { return {Kind::done, {}}; }
    static FileTranscribeStatus failed(std::string message) {
        return {Kind::failed, std::move(message)};
    }

    bool isRunning() const { return kind == Kind::decoding || kind == Kind::transcribing; }

    friend bool operator==(const FileTranscribeStatus&, const FileTranscribeStatus&) = default;
};

}  // namespace parlo

#endif
