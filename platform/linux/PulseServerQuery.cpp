/*
 * Answers questions to the sound server on the calling thread, using a non-threaded main loop that
 * only runs inside runUntil. The constructor fixes one deadline, connects, and iterates until the
 * context is ready. inputDevices then issues two operations in turn, first server info for the
 * default source name and then the source list, and runs each to completion under that same
 * deadline. The static helpers turn any PulseAudioError into an empty list.
 */
#include "platform/linux/PulseServerQuery.hpp"

#include <algorithm>
#include <string>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include "platform/linux/PulseAudioError.hpp"

namespace parlo {

namespace {

// Cancels an operation still running, so that its callback never reaches a caller that left.
struct OperationUnref {
    void operator()(pa_operation* operation) const {
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
    }
};
using Operation = std::unique_ptr<pa_operation, OperationUnref>;

// True once the operation is done or cancelled, which ends a runUntil loop.
bool finished(const Operation& operation) {
    return pa_operation_get_state(operation.get()) != PA_OPERATION_RUNNING;
}

}  // namespace

void PulseServerQuery::MainloopFree::operator()(pa_mainloop* mainloop) const {
    pa_mainloop_free(mainloop);
}

void PulseServerQuery::ContextRelease::operator()(pa_context* context) const {
    pa_context_disconnect(context);
    pa_context_unref(context);
}

// deadline_ is fixed here, so the time spent connecting is taken from what later questions get.
PulseServerQuery::PulseServerQuery(std::string_view server, std::chrono::milliseconds timeout)
    : deadline_(std::chrono::steady_clock::now() + timeout), mainloop_(pa_mainloop_new()) {
    if (!mainloop_) {
        throw PulseAudioError("cannot create the PulseAudio main loop");
    }
    context_.reset(pa_context_new(pa_mainloop_get_api(mainloop_.get()), "Parlo"));
    if (!context_) {
        throw PulseAudioError("cannot create a PulseAudio context");
    }
    const std::string address(server);
    if (pa_context_connect(context_.get(), address.empty() ? nullptr : address.c_str(),
                           PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        throwContextError();
    }
    runUntil([this] { return pa_context_get_state(context_.get()) == PA_CONTEXT_READY; });
}

PulseServerQuery::~PulseServerQuery() = default;

template <typename Done>
void PulseServerQuery::runUntil(Done done) {
    // Each pass checks the connection, then waits at most the remaining time for events and
    // dispatches them, so callbacks run inside this call. Example: 1.5 s left gives a poll timeout
    // of 1500000 µs, and the min caps very long values so they fit in an int.
    while (!done()) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_.get()))) {
            throwContextError();
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw PulseAudioError("the sound server did not answer in time");
        }
        if (pa_mainloop_prepare(mainloop_.get(), static_cast<int>(std::min<long long>(
                                                     left.count(), 1'000'000'000))) < 0 ||
            pa_mainloop_poll(mainloop_.get()) < 0 || pa_mainloop_dispatch(mainloop_.get()) < 0) {
            throw PulseAudioError("the PulseAudio main loop failed");
        }
    }
}

void PulseServerQuery::throwContextError() const {
    throw PulseAudioError(pa_strerror(pa_context_errno(context_.get())));
}

// The callbacks write into locals. The runUntil after each operation keeps those locals in use
// until the operation ends, and Operation cancels the operation if runUntil throws.
std::vector<InputDevice> PulseServerQuery::inputDevices() {
    std::string defaultSource;
    const auto onServerInfo = [](pa_context*, const pa_server_info* info, void* userdata) {
        if (info != nullptr && info->default_source_name != nullptr) {
            *static_cast<std::string*>(userdata) = info->default_source_name;
        }
    };
    const Operation serverInfo(
        pa_context_get_server_info(context_.get(), onServerInfo, &defaultSource));
    if (!serverInfo) {
        throwContextError();
    }
    runUntil([&] { return finished(serverInfo); });

    std::vector<InputDevice> devices;
    const auto onSource = [](pa_context*, const pa_source_info* info, int, void* userdata) {
        // Monitor sources mirror an output and carry a sink index; only sources with
        // PA_INVALID_INDEX there are kept. Without a description, the name doubles as the label.
        if (info != nullptr && info->monitor_of_sink == PA_INVALID_INDEX) {
            static_cast<std::vector<InputDevice>*>(userdata)->push_back(
                {info->name, info->description != nullptr ? info->description : info->name, false});
        }
    };
    const Operation sources(pa_context_get_source_info_list(context_.get(), onSource, &devices));
    if (!sources) {
        throwContextError();
    }
    runUntil([&] { return finished(sources); });
    // The default is flagged afterwards because it arrives from a separate reply. No device is
    // flagged when the default source is a monitor or is unset.
    for (InputDevice& device : devices) {
        device.isDefault = device.uid == defaultSource;
    }
    return devices;
}

// A refused connection, a failure or a timeout all give an empty list.
std::vector<InputDevice> PulseServerQuery::listInputDevices(std::string_view server,
                                                            std::chrono::milliseconds timeout) {
    try {
        return PulseServerQuery(server, timeout).inputDevices();
    } catch (const PulseAudioError&) {
        return {};
    }
}

bool PulseServerQuery::microphoneAuthorized(std::string_view server,
                                            std::chrono::milliseconds timeout) {
    return !listInputDevices(server, timeout).empty();
}

}  // namespace parlo
