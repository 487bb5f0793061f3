#ifndef PARLO_CORE_STT_STTENGINE_HPP
#define PARLO_CORE_STT_STTENGINE_HPP

#include <span>

#include "core/stt/Transcript.hpp"
#include "core/util/ProgressSink.hpp"

namespace parlo {

// Turns a whole recording (16 kHz mono floats) into text. Calls block; callers run them on their
// own threads.
class STTEngine {
  public:
    virtual ~STTEngine() = default;

    // Throws STTError, or other errors of the engine.
    virtual Transcript transcribe(std::span<const float> samples) = 0;
    // Makes sure the engine's model is present, reporting fractions 0…1 to `progress` when given.
    // Engines without a model to fetch return at once.
    virtual void prepare(const ProgressSink& progress) { static_cast<void>(progress); }
};

}  // namespace parlo

#endif
