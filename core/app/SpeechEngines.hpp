#ifndef PARLO_CORE_APP_SPEECHENGINES_HPP
#define PARLO_CORE_APP_SPEECHENGINES_HPP

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/settings/UserDefaults.hpp"
#include "core/stt/STTEngine.hpp"

namespace parlo {

// The speech engine the settings select, made on first use and kept: the system engine once for
// the life of the application, and one Whisper engine, made again when the chosen model changes.
// Safe from any thread. An engine handed out stays usable after it was replaced.
class SpeechEngines {
  public:
    static constexpr std::string_view engineKey = "sttEngine";
    static constexpr std::string_view whisperModelKey = "whisperModel";
    static constexpr std::string_view whisperValue = "whisper";
    static constexpr std::string_view systemValue = "system";
    static constexpr std::string_view defaultWhisperModel = "openai_whisper-large-v3-turbo";

    struct Makers {
        std::function<std::shared_ptr<STTEngine>()> system;
        std::function<std::shared_ptr<STTEngine>(const std::string& model)> whisper;
    };

    // `settings` must outlive the engines.
    SpeechEngines(Makers makers, const UserDefaults& settings)
        : makers_(std::move(makers)), settings_(settings) {}

    // "whisper" selects the Whisper engine; any other value, or none, the system engine.
    static bool selectsWhisper(const UserDefaults& settings);
    static std::string whisperModel(const UserDefaults& settings);

    std::shared_ptr<STTEngine> current();

  private:
    Makers makers_;
    const UserDefaults& settings_;
    std::mutex mutex_;
    std::shared_ptr<STTEngine> system_;
    std::shared_ptr<STTEngine> whisper_;
    std::string whisperModel_;
};

}  // namespace parlo

#endif
