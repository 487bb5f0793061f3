#ifndef PARLO_CORE_STT_STUBSTTENGINE_HPP
#define PARLO_CORE_STT_STUBSTTENGINE_HPP

#include <utility>

#include "core/stt/STTEngine.hpp"

namespace parlo {

// A scripted engine: returns the same transcript for any samples, even none.
class StubSTTEngine final : public STTEngine {
  public:
    explicit StubSTTEngine(Transcript scriptedResult)
        : scriptedResult_(std::move(scriptedResult)) {}

    Transcript transcribe(std::span<const float>) override { return scriptedResult_; }
    const Transcript& scriptedResult() const { return scriptedResult_; }

  private:
    Transcript scriptedResult_;
};

}  // namespace parlo

#endif
