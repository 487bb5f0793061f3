#ifndef PARLO_PLATFORM_LINUX_PULSESERVERQUERY_HPP
#define PARLO_PLATFORM_LINUX_PULSESERVERQUERY_HPP

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "core/audio/InputDevice.hpp"

struct pa_mainloop;
struct pa_context;

namespace parlo {

// Short questions to the sound server, answered on the calling thread within a deadline, so that
// a server that never answers costs the caller `timeout` and no more.
class PulseServerQuery {
  public:
    static constexpr std::chrono::milliseconds defaultTimeout{2000};

    // Connects to `server` (empty: the user's default). Throws PulseAudioError when the server
    // refuses, or does not answer within `timeout`; the deadline covers every later question too.
    explicit PulseServerQuery(std::string_view server = {},
                              std::chrono::milliseconds timeout = defaultTimeout);
    ~PulseServerQuery();
    PulseServerQuery(const PulseServerQuery&) = delete;
    PulseServerQuery& operator=(const PulseServerQuery&) = delete;

    // The microphones, in the server's order: every source except the monitors of outputs. The
    // uid is the source name (what `preferredMicrophoneUID` stores), the name its description.
    std::vector<InputDevice> inputDevices();

    // For the microphone picker: the input devices, or none when no server answers.
    static std::vector<InputDevice> listInputDevices(
        std::string_view server = {}, std::chrono::milliseconds timeout = defaultTimeout);
    // The microphone permission: granted when a sound server answers and has an input device.
    static bool microphoneAuthorized(std::string_view server = {},
                                     std::chrono::milliseconds timeout = defaultTimeout);

  private:
    struct MainloopFree {
        void operator()(pa_mainloop* mainloop) const;
    };
    struct ContextRelease {
        void operator()(pa_context* context) const;
    };

    // Runs the main loop until `done()` holds; throws PulseAudioError past the deadline or when
    // the connection fails.
    template <typename Done>
    void runUntil(Done done);
    [[noreturn]] void throwContextError() const;

    std::chrono::steady_clock::time_point deadline_;
    std::unique_ptr<pa_mainloop, MainloopFree> mainloop_;
    std::unique_ptr<pa_context, ContextRelease> context_;
};

}  // namespace parlo

#endif
