#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor/LocalModelEndpoint.hpp"

namespace parlo {
namespace {

TEST(LocalModelEndpoint, ParsesHttpBaseUrlsAndTellsLoopbackHosts) {
    struct Case {
        std::string text;
        std::string modelsURL;
        std::string host;
        bool loopback;
    };
    const std::vector<Case> cases{
        {"http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1/models", "127.0.0.1", true},
        {"  http://localhost:11434/v1/ \n", "http://localhost:11434/v1/models", "localhost", true},
        {"http://LocalHost:1234/v1", "http://LocalHost:1234/v1/models", "LocalHost", true},
        {"http://127.8.9.10/v1", "http://127.8.9.10/v1/models", "127.8.9.10", true},
        {"http://[::1]:8000/v1", "http://[::1]:8000/v1/models", "::1", true},
        {"http://[::ffff:127.0.0.1]:8000/v1", "http://[::ffff:127.0.0.1]:8000/v1/models",
         "::ffff:127.0.0.1", true},
        {"https://api.example.com/v1?x=1#top", "https://api.example.com/v1/models",
         "api.example.com", false},
        {"http://127.0.0.1.example.com/v1", "http://127.0.0.1.example.com/v1/models",
         "127.0.0.1.example.com", false},
        {"http://localhost.example.com/v1", "http://localhost.example.com/v1/models",
         "localhost.example.com", false},
        {"http://10.0.0.5:8080/v1", "http://10.0.0.5:8080/v1/models", "10.0.0.5", false},
        {"http://0.0.0.0:8080/v1", "http://0.0.0.0:8080/v1/models", "0.0.0.0", false},
        {"http://bob:secret@127.0.0.1/v1", "http://bob:secret@127.0.0.1/v1/models", "127.0.0.1",
         true},
    };
    for (const auto& c : cases) {
        const auto endpoint = LocalModelEndpoint::parse(c.text);
        ASSERT_TRUE(endpoint) << c.text;
        EXPECT_EQ(endpoint->url("models"), c.modelsURL);
        EXPECT_EQ(endpoint->host(), c.host);
        EXPECT_EQ(endpoint->isLoopback(), c.loopback) << c.text;
    }
    EXPECT_TRUE(LocalModelEndpoint::parse("https://h/v1")->isEncrypted());
    EXPECT_FALSE(LocalModelEndpoint::parse("http://h/v1")->isEncrypted());
}

TEST(LocalModelEndpoint, RefusesWhatIsNotAnHttpUrl) {
    for (const char* text : {"", "   ", "127.0.0.1:8080/v1", "localhost:8080", "ftp://127.0.0.1/",
                             "file:///etc/passwd", "http://", "not a url", "http//x"}) {
        EXPECT_FALSE(LocalModelEndpoint::parse(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace parlo
