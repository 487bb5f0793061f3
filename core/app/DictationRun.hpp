#ifndef PARLO_CORE_APP_DICTATIONRUN_HPP
#define PARLO_CORE_APP_DICTATIONRUN_HPP

#include <stop_token>

#include "core/app/AppProperties.hpp"
#include "core/app/AppServices.hpp"
#include "core/app/DictationDelivery.hpp"
#include "core/app/SerialIndicator.hpp"
#include "core/app/SpeechEngines.hpp"

namespace parlo {

// The end of a recording: checks that it holds speech, picks the shape, takes the glossary and
// snippets, transcribes, polishes, and hands the text to delivery. A failure of transcription,
// editing or insertion ends the dictation with its status text and log line.
class DictationRun {
  public:
    static constexpr std::string_view polishKey = "aiPolishEnabled";

    DictationRun(AppProperties& properties, const AppServices& services, SerialIndicator& indicator,
                 SpeechEngines& engines, DictationDelivery& delivery)
        : properties_(properties),
          services_(services),
          indicator_(indicator),
          engines_(engines),
          delivery_(delivery) {}

    void process(std::stop_token stop);

  private:
    std::optional<std::string> frontmostApplication();
    // Reads and clears the one-shot shape in one step; notes the shape as the last one used.
    OutputShape takeShape(const std::optional<std::string>& bundleID);
    std::string polish(const Transcript& transcript, const OutputShape& shape,
                       const Personalization& personalization);

    AppProperties& properties_;
    const AppServices& services_;
    SerialIndicator& indicator_;
    SpeechEngines& engines_;
    DictationDelivery& delivery_;
};

}  // namespace parlo

#endif
