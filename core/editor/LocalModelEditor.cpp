/*
 * Implements AIEditor on an OpenAI-compatible server chosen from the settings. findServer tries
 * the configured endpoint or else the default list, applies the loopback and encryption rules, and
 * asks each candidate for its models to pick one; it reuses a recent result for the same settings
 * and key. edit, rewrite and reshape build prompts through TemplateLibrary and all go through run.
 * run calls the server, removes control characters and strips the framing a model may add. A
 * failed call forgets the remembered server, and logOnce keeps repeated warnings out of the log.
 */
#include "core/editor/LocalModelEditor.hpp"

#include <exception>
#include <utility>

#include <curl/curl.h>

#include "core/editor/templates/TemplateLibrary.hpp"
#include "core/util/KeychainError.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

constexpr std::string_view warmUpInstructions = "Reply with: ok";
constexpr std::string_view warmUpPrompt = "ok";

bool hasControlCharacters(std::string_view text) {
    for (const char c : text) {
        // This covers CR and LF, which could end an HTTP header, along with the other C0 codes and
        // DEL; bytes from 0x80 up pass, so non-ASCII keys are kept.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace

LocalModelEditor::LocalModelEditor(UserDefaults& defaults, SecretStore& secrets, Logger& logger,
                                   LocalModelEditorOptions options)
    : defaults_(defaults), secrets_(secrets), logger_(logger), options_(std::move(options)) {
    // Reference-counted by libcurl; pairs with the cleanup in the destructor.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

LocalModelEditor::~LocalModelEditor() {
    curl_global_cleanup();
}

bool LocalModelEditor::isAvailable() {
    return findServer().has_value();
}

std::optional<std::string> LocalModelEditor::unavailableReason() {
    std::vector<std::string> why;
    // Passing the list forces a fresh search, so the reasons describe the settings as they are
    // now.
    if (findServer(&why)) {
        return std::nullopt;
    }
    std::string reason;
    for (const std::string& part : why) {
        reason += (reason.empty() ? "" : "; ") + part;
    }
    // The list is empty only when there were no candidates at all, i.e. no endpoint configured and
    // no defaults.
    return reason.empty() ? "no endpoint is set" : reason;
}

std::string LocalModelEditor::edit(const Transcript& transcript, const OutputShape& shape,
                                   const Personalization& personalization) {
    // The shape's instruction is passed on so that, if the model repeats it, it can be stripped
    // from the answer.
    return run(TemplateLibrary::systemPrompt(personalization),
               TemplateLibrary::userPrompt(transcript.text, shape), shape.instruction);
}

std::string LocalModelEditor::rewrite(std::string_view text, RewriteAction action) {
    return runTransform(TemplateLibrary::transformUserPrompt(text, instruction(action)),
                        instruction(action));
}

std::string LocalModelEditor::reshape(std::string_view text, const OutputShape& shape) {
    return runTransform(TemplateLibrary::reshapeUserPrompt(text, shape.instruction),
                        shape.instruction);
}

void LocalModelEditor::prewarm() {
    // Only loads the model; the answer does not matter and a failure shows at the first real use.
    try {
        if (const auto server = findServer()) {
            // The token limit is sized for the tiny prompt, which keeps the warm-up answer short.
            server->client.complete(server->model, warmUpInstructions, warmUpPrompt,
                                    TemplateLibrary::answerTokenLimit(warmUpPrompt));
        }
    } catch (const std::exception&) {
    }
}

std::string LocalModelEditor::runTransform(std::string_view userPrompt,
                                           std::string_view instruction) {
    return run(TemplateLibrary::transformSystemPrompt, userPrompt, instruction);
}

std::string LocalModelEditor::run(std::string_view instructions, std::string_view prompt,
                                  std::string_view cleanerInstruction) {
    const auto server = findServer();
    if (!server) {
        throw AIEditorError::unavailable();
    }
    // A model's text reaches terminals and other applications' text fields: no control codes.
    std::string reply;
    try {
        reply = server->client.complete(server->model, instructions, prompt,
                                        TemplateLibrary::answerTokenLimit(prompt));
    } catch (const AIEditorError&) {
        forgetFoundServer();  // it may have gone, or changed: look again next time
        throw;
    }
    // Control characters are removed first; then framing tags, an echoed instruction and a
    // wrapping code fence are stripped, in that order.
    const std::string answer = UnicodeText::withoutControlCharacters(reply);
    return TemplateLibrary::stripWrappingCodeFence(TemplateLibrary::stripEchoedInstruction(
        TemplateLibrary::stripFramingTags(answer), cleanerInstruction));
}

std::optional<LocalModelEditor::Server> LocalModelEditor::findServer(
    std::vector<std::string>* why) {
    const auto note = [why](std::string reason) {
        if (why != nullptr) {
            why->push_back(std::move(reason));
        }
    };
    // A configured endpoint that is not blank replaces the default list entirely instead of being
    // tried first.
    std::vector<std::string> candidates = options_.defaultEndpoints;
    if (const auto configured = defaults_.string(endpointKey);
        configured && !UnicodeText::trimWhitespace(*configured).empty()) {
        candidates = {*configured};
    }
    const bool allowRemote = defaults_.boolean(allowRemoteKey, false);
    const auto configuredModel = defaults_.string(modelKey);

    // The settings the search depends on: a server found for the same ones a moment ago is
    // reused, so that a check followed by a request asks for the model list once.
    std::string inputs = (allowRemote ? "remote|" : "local|") + configuredModel.value_or("") + "|";
    for (const std::string& candidate : candidates) {
        inputs += candidate + "|";
    }
    const auto now = std::chrono::steady_clock::now();
    // Only a search that does not collect reasons may use the remembered server.
    if (why == nullptr) {
        std::optional<Found> recent;
        {
            // The remembered server is copied out under the lock so that the keyring read below
            // runs without holding it.
            const std::lock_guard guard(foundMutex_);
            if (found_ && found_->inputs == inputs && now - found_->when < reuseFoundServer) {
                recent = found_;
            }
        }
        // The key in the keyring may have changed since: then the search starts again.
        if (recent && readApiKey() == recent->apiKey) {
            return recent->server;
        }
    }
    std::optional<std::string> apiKey;
    bool apiKeyRead = false;

    for (const std::string& candidate : candidates) {
        auto endpoint = LocalModelEndpoint::parse(candidate);
        if (!endpoint) {
            logOnce("Local model: aiEndpoint is not an http or https URL; not using it");
            note("aiEndpoint is not an http or https URL");
            continue;
        }
        // Non-loopback hosts are only tried when aiAllowRemote is on.
        if (!endpoint->isLoopback() && !allowRemote) {
            logOnce("Local model: endpoint host " + endpoint->host() +
                    " is not on this computer and aiAllowRemote is off; not using it");
            note(endpoint->host() + " is not on this computer and aiAllowRemote is off");
            continue;
        }
        // The key is read at most once per search, and only when a candidate passes the checks
        // above; a search that rejects every candidate never touches the keyring.
        if (!apiKeyRead) {
            apiKey = readApiKey();
            apiKeyRead = true;
        }
        std::optional<std::string> key = apiKey;
        // Plain HTTP to loopback still gets the key. An unencrypted remote host is still tried,
        // only without the key.
        if (key && !endpoint->isLoopback() && !endpoint->isEncrypted()) {
            logOnce("Local model: not sending the API key to " + endpoint->host() +
                    " over unencrypted HTTP; use an https endpoint");
            key.reset();
        }
        // The model list is fetched under the short availability timeout, and chats use the longer
        // request timeout.
        ChatCompletionsClient client(ModelServerConnection(std::move(*endpoint), std::move(key),
                                                           options_.availabilityTimeout),
                                     options_.availabilityTimeout, options_.requestTimeout);
        std::string listFailure;
        const auto models = client.listModels(&listFailure);
        if (!models) {
            // The transport failure gets the candidate appended; any other failure gets it as a
            // prefix.
            note(listFailure == "no server answers" ? "no server answers at " + candidate
                                                    : candidate + ": " + listFailure);
            continue;
        }
        std::string model;
        // A configured model is used without checking that the server lists it; otherwise the
        // server's first model is taken.
        if (configuredModel && !UnicodeText::trimWhitespace(*configuredModel).empty()) {
            model = std::string(UnicodeText::trimWhitespace(*configuredModel));
        } else if (!models->empty()) {
            model = models->front();
        } else {
            note("the server at " + candidate + " offers no model");
            continue;  // nothing to ask for
        }
        Server server{std::move(client), std::move(model)};
        const std::lock_guard guard(foundMutex_);
        // The key is remembered as read from the keyring, not as possibly dropped for HTTP,
        // because reuse compares it with a fresh readApiKey.
        found_ = Found{inputs, apiKey, now, server};
        return server;
    }
    return std::nullopt;
}

void LocalModelEditor::forgetFoundServer() {
    const std::lock_guard guard(foundMutex_);
    found_.reset();
}

std::optional<std::string> LocalModelEditor::readApiKey() {
    std::optional<std::vector<std::uint8_t>> stored;
    try {
        // Only KeychainError is absorbed; any other exception from the store propagates to the
        // caller.
        stored = secrets_.read(apiKeyService, apiKeyAccount);
    } catch (const KeychainError&) {
        // Most local servers need no key; one that does answers 401, which names the problem.
        logOnce("Local model: the keyring cannot be read; continuing without an API key");
        return std::nullopt;
    }
    if (!stored) {
        return std::nullopt;
    }
    // The stored bytes are taken as text and trimmed; a blank key counts as no key.
    const std::string text(stored->begin(), stored->end());
    const std::string key(UnicodeText::trimWhitespace(text));
    if (key.empty()) {
        return std::nullopt;
    }
    // A line break in a header value would start a header of its own.
    if (hasControlCharacters(key)) {
        logOnce("Local model: the API key in the keyring is not usable; continuing without it");
        return std::nullopt;
    }
    return key;
}

void LocalModelEditor::logOnce(const std::string& line) {
    {
        const std::lock_guard guard(loggedMutex_);
        // insert fails for a line already seen, so each distinct line is logged once per editor;
        // lines naming a host repeat once for each host.
        if (!logged_.insert(line).second) {
            return;
        }
    }
    // The log call runs outside the lock.
    logger_.log(line);
}

}  // namespace parlo
