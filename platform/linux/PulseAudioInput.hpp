#ifndef PARLO_PLATFORM_LINUX_PULSEAUDIOINPUT_HPP
#define PARLO_PLATFORM_LINUX_PULSEAUDIOINPUT_HPP

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/audio/AudioInput.hpp"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace parlo {

// The microphone through the PulseAudio client library (also served by PipeWire's pulse server).
// The record stream asks the server for float32 mono 16 kHz, so fragments need no conversion;
// they arrive on the client library's own thread. The connection to the server is made once and
// kept (remade when the server went away).
//
// Every wait here lasts as long as the server takes to answer; a server that accepts the
// connection and never answers makes open() and start() hang, which AudioCapture's watchdog is
// there for. Errors of the server are thrown as PulseAudioError.
class PulseAudioInput final : public AudioInput {
  public:
    // `server` as libpulse understands it ("unix:/run/user/1000/pulse/native"); empty means the
    // user's default (PULSE_SERVER, client.conf).
    explicit PulseAudioInput(std::string server = {});
    // Must not run on the client library's thread (no handler ever releases the input).
    ~PulseAudioInput() override;
    PulseAudioInput(const PulseAudioInput&) = delete;
    PulseAudioInput& operator=(const PulseAudioInput&) = delete;

    // Starts connecting, without waiting for the server.
    void prewarm() override;
    bool isRunning() const override;
    // Picks the source whose name equals `deviceUID`; an empty or unknown name means the
    // server's default source.
    AudioFormat open(std::string_view deviceUID) override;
    void start(FragmentHandler handler) override;
    void stop() override;

  private:
    struct MainloopFree {
        void operator()(pa_threaded_mainloop* mainloop) const;
    };
    struct ContextRelease {
        void operator()(pa_context* context) const;
    };
    struct StreamRelease {
        void operator()(pa_stream* stream) const;
    };
    class Lock;

    // All of these run with the main loop locked.
    void connectLocked();
    void waitUntilReadyLocked();
    bool sourceExistsLocked(const std::string& name);
    void releaseStreamLocked();
    [[noreturn]] void throwContextErrorLocked() const;

    // On the client library's thread, with the main loop locked.
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onReadable(pa_stream* stream, std::size_t bytes, void* self);
    void deliver(const void* data, std::size_t bytes);

    const std::string server_;
    std::unique_ptr<pa_threaded_mainloop, MainloopFree> mainloop_;
    std::unique_ptr<pa_context, ContextRelease> context_;
    std::unique_ptr<pa_stream, StreamRelease> stream_;
    std::string source_;  // empty: the default source
    FragmentHandler handler_;
    std::vector<float> unalignedCopy_;  // for the rare fragment whose bytes are not float-aligned
};

}  // namespace parlo

#endif
