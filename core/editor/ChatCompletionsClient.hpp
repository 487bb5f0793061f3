#ifndef PARLO_CORE_EDITOR_CHATCOMPLETIONSCLIENT_HPP
#define PARLO_CORE_EDITOR_CHATCOMPLETIONSCLIENT_HPP

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor/ModelServerConnection.hpp"

namespace parlo {

// The OpenAI-compatible API of one language-model server (llama.cpp's server, Ollama, LM Studio,
// vLLM): its model list and single-turn chats without streaming or sampling options.
class ChatCompletionsClient {
  public:
    ChatCompletionsClient(ModelServerConnection connection, std::chrono::milliseconds listTimeout,
                          std::chrono::milliseconds chatTimeout);

    // The ids of the server's models in the server's order; nullopt when the server does not
    // answer its model list in time or answers something that is not one.
    // `why`, when given, says what was wrong when there is no list.
    std::optional<std::vector<std::string>> listModels(std::string* why = nullptr) const;
    // The text of the model's answer to one system and one user message, at most `maxTokens`
    // long. Every failure throws AIEditorError::modelFailed with a reason a user can act on; an
    // answer cut off at the length limit is a failure.
    std::string complete(std::string_view model, std::string_view systemMessage,
                         std::string_view userMessage,
                         std::optional<std::size_t> maxTokens = std::nullopt) const;

  private:
    ModelServerConnection connection_;
    std::chrono::milliseconds listTimeout_;
    std::chrono::milliseconds chatTimeout_;
};

}  // namespace parlo

#endif
