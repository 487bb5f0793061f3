#ifndef PARLO_CORE_APP_DICTATION_HPP
#define PARLO_CORE_APP_DICTATION_HPP

#include <cstddef>
#include <optional>
#include <string>

#include "core/shape/OutputShape.hpp"
#include "core/stt/Transcript.hpp"

namespace parlo {

// One finished dictation, as delivery needs it.
struct Dictation {
    std::optional<std::string> bundleID;  // the application dictated into
    std::size_t sampleCount = 0;          // 16 kHz samples recorded
    OutputShape shape;
    Transcript transcript;
    std::string output;  // the text to deliver
};

}  // namespace parlo

#endif
