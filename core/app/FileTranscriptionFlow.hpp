#ifndef PARLO_CORE_APP_FILETRANSCRIPTIONFLOW_HPP
#define PARLO_CORE_APP_FILETRANSCRIPTIONFLOW_HPP

#include <filesystem>
#include <memory>

#include "core/app/AppProperties.hpp"
#include "core/app/AppServices.hpp"
#include "core/app/SpeechEngines.hpp"
#include "core/app/WorkerThreads.hpp"
#include "core/pipeline/FileTranscription.hpp"

namespace parlo {

// The Transcribe tab's work: a chosen file to text on a background thread, with its status, its
// result on the clipboard and, when history is on, in the history.
class FileTranscriptionFlow {
  public:
    // The tab's "Clean up with AI" switch, read by the tab when a file is chosen.
    static constexpr std::string_view polishKey = "fileTranscribePolish";

    FileTranscriptionFlow(AppProperties& properties, const AppServices& services,
                          SpeechEngines& engines, WorkerThreads& workers)
        : properties_(properties), services_(services), engines_(engines), workers_(workers) {}

    // Returns at once. The cleanup runs only when `polish` is asked for and a language model
    // answered at launch. Failures end in the failed status with the user-facing message.
    void transcribe(const std::filesystem::path& file, bool polish);

  private:
    void run(const std::filesystem::path& file, const std::shared_ptr<STTEngine>& engine,
             bool cleanup);
    void finish(const FileTranscription::Result& result);
    void fail(const std::exception_ptr& error);

    AppProperties& properties_;
    const AppServices& services_;
    SpeechEngines& engines_;
    WorkerThreads& workers_;
};

}  // namespace parlo

#endif
