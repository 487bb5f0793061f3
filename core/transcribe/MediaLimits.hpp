#ifndef PARLO_CORE_TRANSCRIBE_MEDIALIMITS_HPP
#define PARLO_CORE_TRANSCRIBE_MEDIALIMITS_HPP

#include <chrono>

namespace parlo {

// How far one decode may go, whatever the file claims about itself.
struct MediaLimits {
    // The most audio decoded. Memory and time follow the decoded duration, not the file's size:
    // a small file can claim hours (a sample rate of 1 Hz, a stream that never ends).
    std::chrono::seconds longest;
    // The longest wait for the next bytes (a FIFO nobody writes to, a stream that stopped).
    std::chrono::milliseconds stall;

    // File transcription: 3 hours covers a long meeting, lecture or interview, and is 690 MB of
    // samples at 16 kHz, about what a desktop application can hold at once. A local file never
    // waits; a pipe from a program that pauses gets 20 seconds.
    static constexpr MediaLimits forTranscription() {
        return {std::chrono::hours(3), std::chrono::seconds(20)};
    }
};

}  // namespace parlo

#endif
