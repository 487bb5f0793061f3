/*
 * Stands in for a speech-to-text engine. transcribe and prepare forward to functions a test
 * installs, and fall back to a fixed transcript and a single progress report. Atomic counters
 * record how often each was called.
 */
#ifndef PARLO_TESTS_SUPPORT_SCRIPTEDSTTENGINE_HPP
#define PARLO_TESTS_SUPPORT_SCRIPTEDSTTENGINE_HPP

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "core/stt/STTEngine.hpp"

namespace parlo::test {

// An engine whose answers (and failures) come from the test's functions. Without a transcribe
// function it answers `text`; without a prepare function it reports 1.0 and is ready.
class ScriptedSTTEngine final : public STTEngine {
  public:
    using Transcribe = std::function<Transcript(std::span<const float>)>;
    using Prepare = std::function<void(const ProgressSink&)>;

    explicit ScriptedSTTEngine(std::string text = "hello world", std::string name = {})
        : text_(std::move(text)), name_(std::move(name)) {}

    // The functions are plain members without a lock; set them before the engine is used from
    // another thread.
    void onTranscribe(Transcribe transcribe) { transcribe_ = std::move(transcribe); }
    void onPrepare(Prepare prepare) { prepare_ = std::move(prepare); }

    Transcript transcribe(std::span<const float> samples) override {
        ++transcriptions_;
        // The fallback transcript has text_ as its text and an empty second part.
        return transcribe_ ? transcribe_(samples) : Transcript{text_, {}};
    }
    void prepare(const ProgressSink& progress) override {
        ++preparations_;
        if (prepare_) {
            prepare_(progress);
        } else if (progress) {
            progress(1.0);
        }
    }

    // Only returned here, and empty unless given to the constructor.
    const std::string& name() const { return name_; }
    int transcriptions() const { return transcriptions_.load(); }
    int preparations() const { return preparations_.load(); }

  private:
    std::string text_;
    std::string name_;
    Transcribe transcribe_;
    Prepare prepare_;
    std::atomic<int> transcriptions_{0};
    std::atomic<int> preparations_{0};
};

}  // namespace parlo::test

#endif
