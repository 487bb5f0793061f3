#ifndef PARLO_CORE_EDITOR_LOCALMODELEDITOR_HPP
#define PARLO_CORE_EDITOR_LOCALMODELEDITOR_HPP

#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor/AIEditor.hpp"
#include "core/editor/ChatCompletionsClient.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/Logger.hpp"
#include "core/util/SecretStore.hpp"

namespace parlo {

struct LocalModelEditorOptions {
    // How long the model list may take: the server counts as unavailable after that.
    std::chrono::milliseconds availabilityTimeout{3000};
    // The whole of one edit, rewrite or reshape, so that a hung server cannot hold a dictation.
    std::chrono::milliseconds requestTimeout{120000};
    // Tried in order when the aiEndpoint setting is absent: llama.cpp's server, then Ollama.
    std::vector<std::string> defaultEndpoints{"http://127.0.0.1:8080/v1",
                                              "http://127.0.0.1:11434/v1"};
};

// The editor that polishes, rewrites and restyles text with a language model served over the
// OpenAI-compatible chat-completions API. Every call opens no state of its own beyond one request,
// so nothing of one dictation reaches the next; calls may run on several threads at once.
//
// Settings, read at every call: aiEndpoint (base URL; absent = the default endpoints), aiModel
// (absent = the server's first model), aiAllowRemote (default off: only loopback endpoints are
// used). An API key, when the server needs one, is read from the keyring and sent only as a
// bearer token; it is never stored in the settings nor logged.
class LocalModelEditor final : public AIEditor {
  public:
    static constexpr std::string_view endpointKey = "aiEndpoint";
    static constexpr std::string_view modelKey = "aiModel";
    static constexpr std::string_view allowRemoteKey = "aiAllowRemote";
    static constexpr std::string_view apiKeyService = "Parlo";
    static constexpr std::string_view apiKeyAccount = "ai-api-key";

    LocalModelEditor(UserDefaults& defaults, SecretStore& secrets, Logger& logger,
                     LocalModelEditorOptions options = {});
    ~LocalModelEditor() override;
    LocalModelEditor(const LocalModelEditor&) = delete;
    LocalModelEditor& operator=(const LocalModelEditor&) = delete;

    // A usable server answers its model list in time and names a model to use.
    bool isAvailable();
    // Why no usable server answers (for the settings); nullopt when one does.
    std::optional<std::string> unavailableReason();

    std::string edit(const Transcript& transcript, const OutputShape& shape,
                     const Personalization& personalization) override;
    std::string rewrite(std::string_view text, RewriteAction action) override;
    void prewarm() override;
    std::string reshape(std::string_view text, const OutputShape& shape) override;

  private:
    struct Server {
        ChatCompletionsClient client;
        std::string model;
    };

    // `why`, when given, collects what was wrong with each endpoint tried (and the search is
    // made afresh); without it, a server found a moment ago for the same settings is reused.
    std::optional<Server> findServer(std::vector<std::string>* why = nullptr);
    void forgetFoundServer();
    std::optional<std::string> readApiKey();
    // One request: unavailable without a server, modelFailed when it fails, else the cleaned
    // answer.
    std::string run(std::string_view instructions, std::string_view prompt,
                    std::string_view cleanerInstruction);
    std::string runTransform(std::string_view userPrompt, std::string_view instruction);
    void logOnce(const std::string& line);

    struct Found {
        std::string inputs;
        std::optional<std::string> apiKey;  // as read when it was found; never logged
        std::chrono::steady_clock::time_point when;
        Server server;
    };
    static constexpr std::chrono::seconds reuseFoundServer{30};

    UserDefaults& defaults_;
    SecretStore& secrets_;
    Logger& logger_;
    const LocalModelEditorOptions options_;
    std::mutex foundMutex_;
    std::optional<Found> found_;

    std::mutex loggedMutex_;
    std::set<std::string> logged_;
};

}  // namespace parlo

#endif
