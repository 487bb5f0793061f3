#ifndef PARLO_CORE_STT_TRANSCRIPT_HPP
#define PARLO_CORE_STT_TRANSCRIPT_HPP

#include <string>
#include <vector>

namespace parlo {

// What a speech engine recognised in one recording.
struct Transcript {
    struct Word {
        std::string text;
        double start = 0.0;  // seconds from the beginning of the recording
        double end = 0.0;

        friend bool operator==(const Word&, const Word&) = default;
    };

    std::string text;
    std::vector<Word> words;  // may be empty: not every engine gives timings

    friend bool operator==(const Transcript&, const Transcript&) = default;
};

}  // namespace parlo

#endif
