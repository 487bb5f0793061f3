#ifndef PARLO_CORE_PIPELINE_DICTATIONFAILURE_HPP
#define PARLO_CORE_PIPELINE_DICTATIONFAILURE_HPP

#include <exception>
#include <string>

namespace parlo {

// What a failed dictation shows and logs: transcription, editing and insertion errors each map to
// one fixed status text and one log line.
struct DictationFailure {
    std::string status;
    std::string logLine;

    static DictationFailure from(const std::exception_ptr& error);
};

}  // namespace parlo

#endif
