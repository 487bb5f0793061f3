#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/editor/LocalModelEditor.hpp"
#include "core/editor/templates/TemplateLibrary.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/core/editor/FakeModelServer.hpp"
#include "tests/support/InMemorySecretStore.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

const OutputShape email{
    "email", "Email", "Shape: email. Close with a sign-off (\"Best,\") on a separate line.", true};
const OutputShape message{
    "message", "Message",
    "Shape: chat message. Casual, tight, no greeting/sign-off. Keep it short.", true};

json chatRequest(std::string_view model, std::string_view system, std::string_view user) {
    return json{{"model", model},
                {"messages", json::array({json{{"role", "system"}, {"content", system}},
                                          json{{"role", "user"}, {"content", user}}})},
                {"stream", false},
                {"max_tokens", TemplateLibrary::answerTokenLimit(user)}};
}

std::string refusedURL() {
    return "http://127.0.0.1:" + std::to_string(test::closedLoopbackPort()) + "/v1";
}

// Sets an environment variable for one scope and restores what was there.
template <typename Call>
AIEditorError editorError(Call&& call) {
    try {
        call();
    } catch (const AIEditorError& error) {
        return error;
    }
    ADD_FAILURE() << "no AIEditorError";
    return AIEditorError::unavailable();
}

struct LocalModelEditorTest : ::testing::Test {
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults{dir / "defaults.json", logger};
    test::InMemorySecretStore secrets;
    test::FakeModelServer server;

    LocalModelEditor makeEditor(std::vector<std::string> defaultEndpoints = {},
                                std::chrono::milliseconds requestTimeout = 10s) {
        if (defaultEndpoints.empty()) {
            defaultEndpoints = {server.baseURL()};
        }
        return LocalModelEditor(defaults, secrets, logger,
                                {.availabilityTimeout = 2s,
                                 .requestTimeout = requestTimeout,
                                 .defaultEndpoints = std::move(defaultEndpoints)});
    }
};

TEST_F(LocalModelEditorTest, EditSendsThePolishMessagesAndCleansTheAnswer) {
    LocalModelEditor editor = makeEditor();
    const Personalization personalization{{"Kubernetes"}, {{"sig", "Best, Ana"}}};
    server.answerContent("```\n<DICTATION>Hi Sam,\n\nSee you.</DICTATION>\n```");
    EXPECT_EQ(editor.edit({"hi sam see you", {}}, email, personalization), "Hi Sam,\n\nSee you.");

    // The model repeats the shape instruction word for word before the text.
    server.answerContent(email.instruction + "\nHi Ana,\n\nBest,");
    EXPECT_EQ(editor.edit({"hi ana", {}}, email, Personalization{}), "Hi Ana,\n\nBest,");

    const auto chats = server.chats();
    ASSERT_EQ(chats.size(), 2u);
    EXPECT_EQ(chats[0].body,
              chatRequest("local-model", TemplateLibrary::systemPrompt(personalization),
                          TemplateLibrary::userPrompt("hi sam see you", email)));
    // No conversation is reused: the second request carries only its own (empty) glossary.
    EXPECT_EQ(chats[1].body, chatRequest("local-model", TemplateLibrary::coreRules,
                                         TemplateLibrary::userPrompt("hi ana", email)));
    EXPECT_EQ(chats[0].authorization, "");
}

TEST_F(LocalModelEditorTest, RewriteAndReshapeUseTheTransformMessages) {
    LocalModelEditor editor = makeEditor();
    server.answerContent("<TEXT>" + std::string(instruction(RewriteAction::shorter)) +
                         "\nShort now.</TEXT>");
    EXPECT_EQ(editor.rewrite("A long text.", RewriteAction::shorter), "Short now.");
    server.answerContent("Shape: Message\nhey, see u at 5");
    EXPECT_EQ(editor.reshape("See you at five.", message), "hey, see u at 5");
    server.answerContent("   ");
    EXPECT_EQ(editor.rewrite("Text.", RewriteAction::fixGrammar), "");  // empty is not an error

    const auto chats = server.chats();
    ASSERT_EQ(chats.size(), 3u);
    EXPECT_EQ(chats[0].body, chatRequest("local-model", TemplateLibrary::transformSystemPrompt,
                                         TemplateLibrary::transformUserPrompt(
                                             "A long text.", instruction(RewriteAction::shorter))));
    EXPECT_EQ(chats[1].body, chatRequest("local-model", TemplateLibrary::transformSystemPrompt,
                                         TemplateLibrary::reshapeUserPrompt("See you at five.",
                                                                            message.instruction)));
}

TEST_F(LocalModelEditorTest, FailedRequestsBecomeModelFailedWithAReadableReason) {
    LocalModelEditor editor = makeEditor();
    struct Case {
        test::FakeModelServer::Answer answer;
        std::string reasonPart;
    };
    const std::vector<Case> cases{
        {{500, R"({"error":{"code":500,"message":"model crashed","type":"server_error"}})"},
         "the model server failed (HTTP 500: model crashed)"},
        {{401, R"({"error":{"message":"Invalid API Key","type":"authentication_error"}})"},
         "the model server refused the API key (HTTP 401: Invalid API Key)"},
        {{400, R"({"error":{"message":"the request exceeds the available context size"}})"},
         "the text may be too long for the model"},
        {{200, R"({"choices":[{"message":{"role":"assistant","content":"Half an ans"},)"
               R"("finish_reason":"length"}]})"},
         "cut off at its length limit"},
        {{404, R"({"error":"model \"x\" not found, try pulling it first"})"},
         "HTTP 404: model \"x\" not found"},
        {{503, "<html>Service\nUnavailable</html>", "text/html"},
         "it may still be loading its model (HTTP 503: <html>Service Unavailable</html>)"},
        {{200, "this is not json", "text/plain"}, "not JSON"},
        {{200, R"({"choices":[]})"}, "no message text"},
        {{200, R"({"choices":[{"message":{"role":"assistant","content":null}}]})"},
         "no message text"},
    };
    for (const auto& c : cases) {
        server.answer(c.answer);
        const AIEditorError error = editorError([&] { editor.edit({"hi", {}}, email, {}); });
        EXPECT_EQ(error.kind(), AIEditorError::Kind::modelFailed);
        EXPECT_THAT(error.reason(), HasSubstr(c.reasonPart));
    }
}

TEST_F(LocalModelEditorTest, AHungServerFailsTheRequestAfterTheOverallTimeout) {
    LocalModelEditor editor = makeEditor({}, 300ms);
    server.hold();
    const AIEditorError error =
        editorError([&] { editor.rewrite("Text.", RewriteAction::casual); });
    EXPECT_EQ(error.kind(), AIEditorError::Kind::modelFailed);
    EXPECT_THAT(error.reason(), HasSubstr("no answer in time"));
    server.release();
}

TEST_F(LocalModelEditorTest, WithoutAServerEveryOperationIsUnavailable) {
    defaults.set(LocalModelEditor::endpointKey, refusedURL());
    LocalModelEditor editor = makeEditor();
    EXPECT_FALSE(editor.isAvailable());
    EXPECT_EQ(editorError([&] {
                  editor.edit({"hi", {}}, email, {});
              }),
              AIEditorError::unavailable());
    EXPECT_EQ(editorError([&] { editor.rewrite("hi", RewriteAction::longer); }),
              AIEditorError::unavailable());
    EXPECT_EQ(editorError([&] { editor.reshape("hi", email); }), AIEditorError::unavailable());
    editor.prewarm();

    // A server that does not answer its model list properly is not usable either.
    defaults.set(LocalModelEditor::endpointKey, server.baseURL());
    for (const auto& [status, body] :
         std::vector<std::pair<int, std::string>>{{404, R"({"error":"not found"})"},
                                                  {200, "[]"},
                                                  {200, R"({"object":"list","data":[]})"}}) {
        server.setModelList(status, body);
        EXPECT_FALSE(editor.isAvailable()) << body;
    }
    defaults.set(LocalModelEditor::modelKey, "llama3.2");  // a named model needs no list entry
    EXPECT_TRUE(editor.isAvailable());
    EXPECT_TRUE(server.chats().empty());
}

TEST(TemplateLibraryLimits, AnAnswersLengthIsBoundedByTheTextsLength) {
    EXPECT_EQ(TemplateLibrary::answerTokenLimit("one two three"), 2U * 63 + 64);
    std::string manyWords;
    for (int i = 0; i < 300; ++i) {
        manyWords += "word ";
    }
    EXPECT_EQ(TemplateLibrary::answerTokenLimit(manyWords), 2U * 1200 + 64);
    // Never below what the runaway rule lets through.
    for (const std::size_t words : {0U, 10U, 100U, 1000U}) {
        std::string text;
        for (std::size_t i = 0; i < words; ++i) {
            text += "w ";
        }
        EXPECT_GE(TemplateLibrary::answerTokenLimit(text), std::max(4 * words, words + 60));
    }
}

TEST_F(LocalModelEditorTest, ACheckThenARequestAskForTheModelListOnce) {
    LocalModelEditor editor = makeEditor({server.baseURL()});
    ASSERT_TRUE(editor.isAvailable());
    server.answerContent("Done.");
    EXPECT_EQ(editor.rewrite("text", RewriteAction::formal), "Done.");
    EXPECT_EQ(server.modelListRequests(), 1);

    // A failed request forgets the server; changed settings are a new search.
    server.answer({500, R"({"error":"busy"})"});
    EXPECT_THROW(editor.rewrite("text", RewriteAction::formal), AIEditorError);
    EXPECT_TRUE(editor.isAvailable());
    EXPECT_EQ(server.modelListRequests(), 2);
    defaults.set(LocalModelEditor::modelKey, "other-model");
    EXPECT_TRUE(editor.isAvailable());
    EXPECT_EQ(server.modelListRequests(), 3);
}

TEST_F(LocalModelEditorTest, ControlCharactersFromTheModelAreRemoved) {
    LocalModelEditor editor = makeEditor({server.baseURL()});
    server.answerContent("Done\a.\x1b[2J\nNext line.");
    EXPECT_EQ(editor.rewrite("text", RewriteAction::formal), "Done.[2J\nNext line.");
}

TEST_F(LocalModelEditorTest, TheReasonForNoModelNamesWhatWasTried) {
    const std::string refused = refusedURL();
    defaults.set(LocalModelEditor::endpointKey, refused);
    LocalModelEditor editor = makeEditor();
    EXPECT_EQ(editor.unavailableReason(), "no server answers at " + refused);
    defaults.set(LocalModelEditor::endpointKey, "http://192.0.2.1:8080/v1");
    EXPECT_EQ(editor.unavailableReason(),
              "192.0.2.1 is not on this computer and aiAllowRemote is off");
    defaults.set(LocalModelEditor::endpointKey, server.baseURL());
    server.setModelList(200, R"({"object":"list","data":[]})");
    EXPECT_EQ(editor.unavailableReason(), "the server at " + server.baseURL() + " offers no model");
    server.setModelList(503, R"({"error":{"message":"Loading model"}})");
    EXPECT_EQ(editor.unavailableReason(),
              server.baseURL() +
                  ": the model server is not ready; it may still be loading its model (HTTP "
                  "503: Loading model)");
    defaults.set(LocalModelEditor::endpointKey, "ftp://127.0.0.1/v1");
    EXPECT_EQ(editor.unavailableReason(), "aiEndpoint is not an http or https URL");
    defaults.set(LocalModelEditor::endpointKey, server.baseURL());
    server.setModelList(200, R"({"object":"list","data":[]})");
    defaults.set(LocalModelEditor::modelKey, "llama3.2");
    EXPECT_EQ(editor.unavailableReason(), std::nullopt);
}

TEST_F(LocalModelEditorTest, TriesTheUsualLocalServersAndUsesTheConfiguredModel) {
    LocalModelEditor editor = makeEditor({refusedURL(), server.baseURL()});
    EXPECT_TRUE(editor.isAvailable());
    server.answerContent("Done.");
    EXPECT_EQ(editor.rewrite("text", RewriteAction::formal), "Done.");
    defaults.set(LocalModelEditor::modelKey, " other-model ");
    editor.rewrite("text", RewriteAction::formal);

    const auto chats = server.chats();
    ASSERT_EQ(chats.size(), 2u);
    EXPECT_EQ(chats[0].body["model"], "local-model");
    EXPECT_EQ(chats[1].body["model"], "other-model");

    // A configured endpoint replaces the usual ones, with or without a trailing slash.
    defaults.set(LocalModelEditor::endpointKey, server.baseURL() + "/");
    LocalModelEditor configured = makeEditor({refusedURL()});
    EXPECT_TRUE(configured.isAvailable());
    defaults.set(LocalModelEditor::endpointKey, refusedURL());
    LocalModelEditor refused = makeEditor({server.baseURL()});
    EXPECT_FALSE(refused.isAvailable());
}

TEST_F(LocalModelEditorTest, PrewarmSendsTheWarmUpRequestAndNeverFails) {
    LocalModelEditor editor = makeEditor();
    editor.prewarm();
    server.answer({500, R"({"error":"loading"})"});
    editor.prewarm();
    const auto chats = server.chats();
    ASSERT_EQ(chats.size(), 2u);
    EXPECT_EQ(chats[0].body, chatRequest("local-model", "Reply with: ok", "ok"));
}

TEST_F(LocalModelEditorTest, RemoteEndpointsAreRefusedUnlessAllowedAndLoggedOnce) {
    defaults.set(LocalModelEditor::endpointKey, "http://alice:hunter2@192.0.2.10:8080/v1");
    LocalModelEditor editor = makeEditor();
    EXPECT_FALSE(editor.isAvailable());
    EXPECT_EQ(editorError([&] {
                  editor.edit({"hi", {}}, email, {});
              }),
              AIEditorError::unavailable());
    const std::string refusal =
        "Local model: endpoint host 192.0.2.10 is not on this computer and aiAllowRemote is off; "
        "not using it";
    EXPECT_EQ(logger.lines(), std::vector<std::string>{refusal});

    defaults.set(LocalModelEditor::endpointKey, "ftp://127.0.0.1/v1");
    EXPECT_FALSE(editor.isAvailable());
    EXPECT_FALSE(editor.isAvailable());
    EXPECT_EQ(logger.lines().size(), 2u);
    EXPECT_EQ(logger.lines().back(),
              "Local model: aiEndpoint is not an http or https URL; not using it");
    for (const std::string& line : logger.lines()) {
        EXPECT_THAT(line, Not(HasSubstr("hunter2")));
    }
    EXPECT_EQ(server.modelListRequests(), 0);
}

TEST_F(LocalModelEditorTest, AllowedRemoteEndpointsAreTried) {
    // Allowed, a remote endpoint is contacted instead of refused (nothing answers at this
    // documentation address, so it is unavailable without a refusal being logged).
    defaults.set(LocalModelEditor::endpointKey, "http://192.0.2.10:9/v1");
    defaults.set(LocalModelEditor::allowRemoteKey, true);
    LocalModelEditor editor(
        defaults, secrets, logger,
        {.availabilityTimeout = 2s, .requestTimeout = 5s, .defaultEndpoints = {}});
    EXPECT_FALSE(editor.isAvailable());  // nothing answers there
    EXPECT_TRUE(logger.lines().empty());

    defaults.set(LocalModelEditor::endpointKey,
                 "http://localhost:" + server.baseURL().substr(server.baseURL().rfind(':') + 1));
    EXPECT_TRUE(editor.isAvailable());
}

TEST_F(LocalModelEditorTest, TheApiKeyComesFromTheKeyringAndGoesOnlyToTheServer) {
    secrets.writeText(LocalModelEditor::apiKeyService, LocalModelEditor::apiKeyAccount,
                      "sk-local-123\n");
    LocalModelEditor editor = makeEditor();
    server.answerContent("Fine.");
    EXPECT_EQ(editor.edit({"fine", {}}, email, {}), "Fine.");
    EXPECT_EQ(server.modelListAuthorization(), "Bearer sk-local-123");
    EXPECT_EQ(server.chats().at(0).authorization, "Bearer sk-local-123");

    defaults.set(LocalModelEditor::modelKey, "local-model");  // the settings file is written
    EXPECT_THAT(readWholeFile(defaults.file()), Not(HasSubstr("sk-local")));
    for (const std::string& line : logger.lines()) {
        EXPECT_THAT(line, Not(HasSubstr("sk-local")));
    }

    // A key with a line break inside would add a header of its own: it is not sent.
    secrets.writeText(LocalModelEditor::apiKeyService, LocalModelEditor::apiKeyAccount,
                      "sk-1\r\nX-Injected: yes");
    editor.rewrite("x", RewriteAction::shorter);
    EXPECT_EQ(server.chats().at(1).authorization, "");

    // A locked keyring is not fatal: most local servers need no key.
    secrets.failWith("the keyring is locked");
    server.answerContent("Still.");
    EXPECT_EQ(editor.rewrite("x", RewriteAction::shorter), "Still.");
    EXPECT_EQ(server.chats().at(2).authorization, "");
    EXPECT_THAT(logger.lines().back(), HasSubstr("keyring cannot be read"));
}

TEST_F(LocalModelEditorTest, TheApiKeyIsNotSentToARemoteHostOverPlainHttp) {
    const auto address = test::nonLoopbackAddress();
    if (!address) {
        GTEST_SKIP() << "this computer has no address besides loopback";
    }
    const test::ScopedEnvironment direct("no_proxy",
                                         *address);  // a proxy of the machine is not ours
    test::FakeModelServer remote("0.0.0.0");
    const std::string url = "http://" + *address + ":" + std::to_string(remote.port()) + "/v1";
    defaults.set(LocalModelEditor::endpointKey, url);
    defaults.set(LocalModelEditor::allowRemoteKey, true);
    secrets.writeText(LocalModelEditor::apiKeyService, LocalModelEditor::apiKeyAccount, "sk-9");
    LocalModelEditor editor = makeEditor();
    remote.answerContent("Remote.");
    EXPECT_EQ(editor.rewrite("x", RewriteAction::shorter), "Remote.");
    editor.rewrite("x", RewriteAction::shorter);
    EXPECT_EQ(remote.modelListAuthorization(), "");
    EXPECT_EQ(remote.chats().at(0).authorization, "");
    EXPECT_EQ(logger.lines(),
              std::vector<std::string>{"Local model: not sending the API key to " + *address +
                                       " over unencrypted HTTP; use an https endpoint"});
}

TEST_F(LocalModelEditorTest, OneEditorServesSeveralThreadsAtOnce) {
    LocalModelEditor editor = makeEditor();
    std::atomic<int> answered = 0;
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 5; ++i) {
                    if (editor.rewrite("text", RewriteAction::casual) == "ok") {
                        ++answered;
                    }
                }
            });
        }
    }
    EXPECT_EQ(answered, 20);

    defaults.set(LocalModelEditor::endpointKey, "http://192.0.2.10/v1");
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] { EXPECT_FALSE(editor.isAvailable()); });
        }
    }
    EXPECT_EQ(logger.lines().size(), 1u);
}

TEST_F(LocalModelEditorTest, LoopbackEndpointsNeverGoThroughAProxy) {
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(test::closedLoopbackPort());
    const test::ScopedEnvironment lower("http_proxy", deadProxy);
    const test::ScopedEnvironment upper("HTTP_PROXY", deadProxy);
    const test::ScopedEnvironment none("no_proxy", "");
    LocalModelEditor editor = makeEditor();
    server.answerContent("Direct.");
    EXPECT_EQ(editor.rewrite("x", RewriteAction::shorter), "Direct.");
}

}  // namespace
}  // namespace parlo
