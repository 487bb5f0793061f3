/*
 * Speaks the OpenAI-style HTTP API over ModelServerConnection. listModels GETs "models" and
 * collects the string ids from its "data" array. complete POSTs one system and one user message
 * and returns the first choice's content. Both turn a non-2xx status into a message through
 * httpFailure, which puts advice first and the server's own error text after it. listModels
 * reports failures through nullopt and the optional why string, while complete throws
 * AIEditorError::modelFailed.
 */
#include "core/editor/ChatCompletionsClient.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "core/editor/AIEditorError.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

using nlohmann::json;

// Enough of an error page to tell what went wrong, short enough for a log line.
constexpr std::size_t maximumDetailBytes = 200;

// Any 2xx counts as success, so a 204 with an empty body goes on to parsing and fails there.
bool isSuccess(long status) {
    return status >= 200 && status < 300;
}

std::optional<json> parseJson(std::string_view body) {
    // The false argument turns off exceptions: a malformed body comes back as a discarded value,
    // which becomes nullopt here.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

// The message of an OpenAI-style error object ({"error": {"message": …}} or {"error": "…"}),
// else the start of the body on one line.
std::string errorDetail(std::string_view body) {
    // JSON without a string "error" or a string "error.message" falls through to the raw body, as
    // does a body that is not JSON.
    if (const auto parsed = parseJson(body); parsed && parsed->is_object()) {
        const auto error = parsed->find("error");
        if (error != parsed->end()) {
            if (error->is_string()) {
                return error->get<std::string>();
            }
            if (error->is_object() && error->contains("message") &&
                (*error)["message"].is_string()) {
                return (*error)["message"].get<std::string>();
            }
        }
    }
    // At most the first 200 bytes, trimmed. Control characters, newlines included, become spaces
    // so the detail stays on one log line.
    std::string detail(UnicodeText::trimWhitespace(body.substr(0, maximumDetailBytes)));
    for (char& c : detail) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = ' ';
        }
    }
    return detail;
}

// What the user can do about it first, then what the server said.
std::string httpFailure(const ModelServerConnection::Response& response) {
    // Example: a 401 with body {"error":{"message":"bad key"}} gives "the model server refused the
    // API key (HTTP 401: bad key)".
    std::string http = "HTTP " + std::to_string(response.status);
    if (const std::string detail = errorDetail(response.body); !detail.empty()) {
        http += ": " + detail;
    }
    const long status = response.status;
    if (status == 401 || status == 403) {
        return "the model server refused the API key (" + http + ")";
    }
    // 400 and 413 share one message because both are rejections of the request itself.
    if (status == 400 || status == 413) {
        return "the model server rejected the request; the text may be too long for the model "
               "(" +
               http + ")";
    }
    if (status == 404) {
        return "the model server does not know this model or address (" + http + ")";
    }
    if (status == 429) {
        return "the model server is busy; try again (" + http + ")";
    }
    if (status == 503) {
        return "the model server is not ready; it may still be loading its model (" + http + ")";
    }
    // 503 is tested above this general branch so that it gets its own advice; 500 and 502 land
    // here.
    if (status >= 500) {
        return "the model server failed (" + http + ")";
    }
    // Anything else, such as a 3xx, reports only the status and the detail.
    return "the model server answered " + http;
}

}  // namespace

ChatCompletionsClient::ChatCompletionsClient(ModelServerConnection connection,
                                             std::chrono::milliseconds listTimeout,
                                             std::chrono::milliseconds chatTimeout)
    : connection_(std::move(connection)), listTimeout_(listTimeout), chatTimeout_(chatTimeout) {}

std::optional<std::vector<std::string>> ChatCompletionsClient::listModels(std::string* why) const {
    // Writes the reason only when the caller asked for one and always yields nullopt, so each
    // failure exit is a single line.
    const auto fail = [why](std::string reason) -> std::optional<std::vector<std::string>> {
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return std::nullopt;
    };
    ModelServerConnection::Response response;
    try {
        response = connection_.get("models", listTimeout_);
    } catch (const std::runtime_error&) {
        // LocalModelEditor compares against this exact text to reword it with the candidate
        // address, so changing it changes those messages.
        return fail("no server answers");
    }
    if (!isSuccess(response.status)) {
        return fail(httpFailure(response));
    }
    const auto parsed = parseJson(response.body);
    if (!parsed || !parsed->is_object() || !parsed->contains("data") ||
        !(*parsed)["data"].is_array()) {
        return fail("the model server's model list is not one");
    }
    std::vector<std::string> ids;
    // An entry without a string id is skipped rather than failing the list; an empty "data" array
    // gives an empty list, not nullopt.
    for (const json& model : (*parsed)["data"]) {
        if (model.is_object() && model.contains("id") && model["id"].is_string()) {
            ids.push_back(model["id"].get<std::string>());
        }
    }
    return ids;
}

std::string ChatCompletionsClient::complete(std::string_view model, std::string_view systemMessage,
                                            std::string_view userMessage,
                                            std::optional<std::size_t> maxTokens) const {
    json request{
        {"model", model},
        {"messages", json::array({json{{"role", "system"}, {"content", systemMessage}},
                                  json{{"role", "user"}, {"content", userMessage}}})},
        {"stream", false},
    };
    if (maxTokens) {
        // max_tokens is sent only when a limit is given; otherwise the field is left out of the
        // request.
        request["max_tokens"] = *maxTokens;
    }
    // Text that is not valid UTF-8 is sent with replacement characters rather than not at all.
    const std::string body = request.dump(-1, ' ', false, json::error_handler_t::replace);

    ModelServerConnection::Response response;
    try {
        response = connection_.postJson("chat/completions", body, chatTimeout_);
    } catch (const std::runtime_error& failure) {
        // A transport failure's own text becomes the reason.
        throw AIEditorError::modelFailed(failure.what());
    }
    if (!isSuccess(response.status)) {
        throw AIEditorError::modelFailed(httpFailure(response));
    }
    const auto parsed = parseJson(response.body);
    if (!parsed) {
        throw AIEditorError::modelFailed("the model server's answer is not JSON");
    }
    // contains with a JSON pointer checks the whole path, so a missing or empty "choices" array
    // fails here instead of throwing on access.
    const json::json_pointer contentPath("/choices/0/message/content");
    if (!parsed->is_object() || !parsed->contains(contentPath) ||
        !(*parsed)[contentPath].is_string()) {
        throw AIEditorError::modelFailed("the model server's answer has no message text");
    }
    // An answer the server stopped at its length limit is not the text asked for.
    const json::json_pointer finishPath("/choices/0/finish_reason");
    // The comparison is false for an absent or null finish_reason, so only an explicit "length"
    // stop counts as cut off.
    if (parsed->contains(finishPath) && (*parsed)[finishPath] == "length") {
        throw AIEditorError::modelFailed("the model's answer was cut off at its length limit");
    }
    return (*parsed)[contentPath].get<std::string>();
}

}  // namespace parlo
