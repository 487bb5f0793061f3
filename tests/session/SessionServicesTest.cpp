// Checks that the services started by scripts/test-session answer from C++ the way the platform
// layer uses them: X display with XTest, Secret Service through libsecret, PulseAudio capture
// from the virtual microphone, and the AT-SPI registry.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// Xlib's macros for these names break GoogleTest's own identifiers of the same names.
#undef Bool
#undef None
#undef Status

#include <atspi/atspi.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>

namespace {

// Every test here talks to real services; outside scripts/test-session they would reach the
// user's own keyring and sound server, so they only run inside it.
class SessionServices : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("PARLO_TEST_MIC_FIFO") == nullptr) {
            GTEST_SKIP() << "needs the services of scripts/test-session";
        }
    }
};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct PaSimpleFree {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};
struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
// A file descriptor closed when it goes out of scope.
class ScopedFd {
  public:
    explicit ScopedFd(int fd) : fd_(fd) {}
    ~ScopedFd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

std::string messageOf(const ErrorPtr& error) {
    return error ? error->message : "no error";
}

TEST_F(SessionServices, XDisplayOpensWithXTest) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    ASSERT_NE(display, nullptr) << "DISPLAY=" << std::getenv("DISPLAY");

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    EXPECT_TRUE(XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor));
    EXPECT_EQ(DefaultDepth(display.get(), DefaultScreen(display.get())), 24);
}

TEST_F(SessionServices, SecretStoredInDefaultCollectionIsFoundWithTheSameBytes) {
    static const SecretSchema schema = {"org.parlo.Parlo.SessionTest",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};

    // Raw key bytes, including NUL and bytes that are not valid UTF-8.
    std::array<char, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<char>((i * 53 + 7) % 256);
    }
    key[5] = '\0';

    std::unique_ptr<SecretValue, SecretValueUnref> value(
        secret_value_new(key.data(), key.size(), "application/octet-stream"));
    GError* rawError = nullptr;
    const gboolean stored = secret_password_store_binary_sync(
        &schema, SECRET_COLLECTION_DEFAULT, "Parlo session test", value.get(), nullptr, &rawError,
        "service", "Parlo", "account", "session-test", nullptr);
    ErrorPtr storeError(rawError);
    ASSERT_TRUE(stored) << messageOf(storeError);

    rawError = nullptr;
    std::unique_ptr<SecretValue, SecretValueUnref> found(secret_password_lookup_binary_sync(
        &schema, nullptr, &rawError, "service", "Parlo", "account", "session-test", nullptr));
    ErrorPtr lookupError(rawError);
    ASSERT_NE(found, nullptr) << messageOf(lookupError);

    gsize length = 0;
    const gchar* bytes = secret_value_get(found.get(), &length);
    EXPECT_EQ(std::string(bytes, length), std::string(key.data(), key.size()));
}

// A ramp that never contains 0, so it stays recognisable among silence.
std::vector<std::int16_t> makeRamp(std::size_t count) {
    std::vector<std::int16_t> ramp(count);
    for (std::size_t i = 0; i < count; ++i) {
        ramp[i] = static_cast<std::int16_t>(1 + (i * 37) % 30000);
    }
    return ramp;
}

// Writes all of `samples` to the FIFO; returns false on a write error.
bool writeAll(int fd, const std::vector<std::int16_t>& samples) {
    const char* data = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(std::int16_t);
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0) {
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

TEST_F(SessionServices, SamplesWrittenToTheMicFifoAreRecordedFromSourceMic) {
    constexpr std::uint32_t kRate = 16000;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = kRate / 10 * sizeof(std::int16_t);  // 100 ms, so reads return promptly
    int paError = 0;
    std::unique_ptr<pa_simple, PaSimpleFree> stream(
        pa_simple_new(nullptr, "Parlo session test", PA_STREAM_RECORD, "mic", "microphone check",
                      &spec, nullptr, &attr, &paError));
    ASSERT_NE(stream, nullptr) << pa_strerror(paError);

    const ScopedFd fifo(open(std::getenv("PARLO_TEST_MIC_FIFO"), O_WRONLY | O_CLOEXEC));
    ASSERT_GE(fifo.get(), 0);

    // The pipe source only drains the FIFO while someone records, and then as fast as it is fed.
    // After the ramp the writer keeps feeding silence, so every read below completes; it stops
    // (and is joined) before the stream closes, so its last write cannot block.
    const std::vector<std::int16_t> ramp = makeRamp(kRate / 2);
    std::atomic<bool> writeFailed{false};
    std::jthread writer([&](std::stop_token stop) {
        const std::vector<std::int16_t> silence(kRate / 10, 0);
        if (!writeAll(fifo.get(), ramp)) {
            writeFailed = true;
        }
        while (!stop.stop_requested() && !writeFailed) {
            writeFailed = !writeAll(fifo.get(), silence);
        }
    });

    // Silence the source produced before the ramp, and leftovers of earlier writers, are
    // skipped: the recording must contain the ramp, in order, once zeros are dropped.
    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> chunk(kRate / 10);
    bool found = false;
    for (std::size_t read = 0; !found && read < 20 * kRate; read += chunk.size()) {
        ASSERT_EQ(pa_simple_read(stream.get(), chunk.data(), chunk.size() * sizeof(std::int16_t),
                                 &paError),
                  0)
            << pa_strerror(paError);
        std::copy_if(chunk.begin(), chunk.end(), std::back_inserter(heard),
                     [](std::int16_t sample) { return sample != 0; });
        found = std::search(heard.begin(), heard.end(), ramp.begin(), ramp.end()) != heard.end();
    }
    writer.request_stop();
    writer.join();
    EXPECT_FALSE(writeFailed);
    EXPECT_TRUE(found) << "heard " << heard.size() << " non-silent samples, first "
                       << (heard.empty() ? 0 : heard.front());
}

TEST_F(SessionServices, AccessibilityRegistryAnswers) {
    ASSERT_EQ(atspi_init(), 0);
    {
        std::unique_ptr<AtspiAccessible, GObjectUnref> desktop(atspi_get_desktop(0));
        ASSERT_NE(desktop, nullptr);

        // Asking for the children is a round trip to the registry daemon.
        GError* rawError = nullptr;
        const gint children = atspi_accessible_get_child_count(desktop.get(), &rawError);
        ErrorPtr error(rawError);
        EXPECT_EQ(error, nullptr) << messageOf(error);
        EXPECT_GE(children, 0);
    }
    atspi_exit();
}

}  // namespace
