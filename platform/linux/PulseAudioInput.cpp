/*
 * Captures microphone audio through a threaded PulseAudio main loop whose lock guards every
 * member. Each public method takes that lock through Lock, the *Locked helpers assume it is held,
 * and the static callbacks run on the loop's thread under the same lock. open() and start() first
 * ensure a context and then block in pa_threaded_mainloop_wait until it is ready, while the state
 * callbacks only signal the loop so that each wait re-checks the state. start() replaces any
 * previous stream, connects a float32 mono record stream and waits for it to be ready; onReadable
 * then drains the stream, and deliver() hands each fragment to the stored handler.
 */
#include "platform/linux/PulseAudioInput.hpp"

#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include "core/audio/AudioCapture.hpp"
#include "platform/linux/PulseAudioError.hpp"

namespace parlo {

namespace {

// With 4-byte floats this becomes a fragsize of 4096 bytes in start().
constexpr std::uint32_t fragmentFrames = 1024;  // 64 ms: one level value per fragment

// Cancels an operation still running, so that its callback never reaches a caller that left.
struct OperationUnref {
    void operator()(pa_operation* operation) const {
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
    }
};

}  // namespace

// Holds the threaded main loop's lock for a scope; the client library's callbacks run under it.
class PulseAudioInput::Lock {
  public:
    explicit Lock(pa_threaded_mainloop* mainloop) : mainloop_(mainloop) {
        pa_threaded_mainloop_lock(mainloop_);
    }
    ~Lock() { pa_threaded_mainloop_unlock(mainloop_); }
    // Not copyable, so each Lock scope takes and releases the lock exactly once.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    pa_threaded_mainloop* mainloop_;
};

// The destructor resets mainloop_ only after its Lock scope has ended, so stopping the loop thread
// happens without the lock held; once stop returns, no callback can still be running when the loop
// is freed.
void PulseAudioInput::MainloopFree::operator()(pa_threaded_mainloop* mainloop) const {
    pa_threaded_mainloop_stop(mainloop);
    pa_threaded_mainloop_free(mainloop);
}

// The state callback is cleared first, so disconnecting cannot signal through an object that is
// being torn down.
void PulseAudioInput::ContextRelease::operator()(pa_context* context) const {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

// Callbacks are cleared before disconnecting, so no read or state event reaches this object after
// release; disconnect is skipped for a stream that has already failed or terminated.
void PulseAudioInput::StreamRelease::operator()(pa_stream* stream) const {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        pa_stream_disconnect(stream);
    }
    pa_stream_unref(stream);
}

// The loop thread starts at once. On a start failure the pointer is released and freed directly,
// which bypasses MainloopFree and its stop of a loop that never ran.
PulseAudioInput::PulseAudioInput(std::string server)
    : server_(std::move(server)), mainloop_(pa_threaded_mainloop_new()) {
    if (!mainloop_) {
        throw PulseAudioError("cannot create the PulseAudio main loop");
    }
    if (pa_threaded_mainloop_start(mainloop_.get()) < 0) {
        pa_threaded_mainloop_free(mainloop_.release());
        throw PulseAudioError("cannot start the PulseAudio main loop");
    }
}

// Stream and context are released under the lock so that no callback runs alongside them; the loop
// is stopped and freed only after the inner scope has dropped the lock.
PulseAudioInput::~PulseAudioInput() {
    {
        const Lock lock(mainloop_.get());
        releaseStreamLocked();
        context_.reset();
    }
    mainloop_.reset();
}

// Returns without waiting; a failed connection attempt surfaces at the next readiness wait in
// open() or start().
void PulseAudioInput::prewarm() {
    const Lock lock(mainloop_.get());
    connectLocked();
}

bool PulseAudioInput::isRunning() const {
    const Lock lock(mainloop_.get());
    return stream_ && PA_STREAM_IS_GOOD(pa_stream_get_state(stream_.get()));
}

// Only records the chosen source name, since the stream itself is made by start(). The format is
// fixed because the stream requests exactly that format. Example: a deviceUID naming a source that
// has since been removed leaves source_ empty, so start() records from the server's default
// source.
AudioFormat PulseAudioInput::open(std::string_view deviceUID) {
    const Lock lock(mainloop_.get());
    connectLocked();
    waitUntilReadyLocked();
    const std::string wanted(deviceUID);
    source_ = !wanted.empty() && sourceExistsLocked(wanted) ? wanted : std::string();
    return {AudioCapture::targetSampleRate, 1};
}

void PulseAudioInput::start(FragmentHandler handler) {
    const Lock lock(mainloop_.get());
    releaseStreamLocked();  // one stream at most, even after the server dropped the last one
    connectLocked();
    waitUntilReadyLocked();

    // Native-endian float32, mono, at the target rate; the server converts from whatever the
    // source produces.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE,
                              static_cast<std::uint32_t>(AudioCapture::targetSampleRate), 1};
    stream_.reset(pa_stream_new(context_.get(), "Dictation", &spec, nullptr));
    if (!stream_) {
        throwContextErrorLocked();
    }
    // The handler is stored under the lock before the callbacks are registered, so onReadable can
    // never see an older handler.
    handler_ = std::move(handler);
    pa_stream_set_state_callback(stream_.get(), &PulseAudioInput::onStreamState, this);
    pa_stream_set_read_callback(stream_.get(), &PulseAudioInput::onReadable, this);

    // Every field except fragsize is (uint32_t)-1, which leaves it to the server; with
    // PA_STREAM_ADJUST_LATENCY the requested fragment size also sets the source latency.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = fragmentFrames * sizeof(float);
    // A null device name lets the server pick its default source.
    const char* const source = source_.empty() ? nullptr : source_.c_str();
    if (pa_stream_connect_record(stream_.get(), source, &attributes, PA_STREAM_ADJUST_LATENCY) <
        0) {
        const std::string message = pa_strerror(pa_context_errno(context_.get()));
        releaseStreamLocked();
        throw PulseAudioError(message);
    }
    // Blocks until the stream is ready or fails. A server that dies during setup shows up as a
    // failed context rather than a failed stream, so both states are checked on every wake.
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_.get());
        if (state == PA_STREAM_READY) {
            return;
        }
        if (!PA_STREAM_IS_GOOD(state) ||
            !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_.get()))) {
            const std::string message = pa_strerror(pa_context_errno(context_.get()));
            releaseStreamLocked();
            throw PulseAudioError(message);
        }
        pa_threaded_mainloop_wait(mainloop_.get());
    }
}

void PulseAudioInput::stop() {
    const Lock lock(mainloop_.get());
    releaseStreamLocked();
}

// Keeps a context that is still connecting or already ready. A failed or terminated context is
// replaced, and any stream on it is dropped first, because such a stream is dead along with its
// context.
void PulseAudioInput::connectLocked() {
    if (context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_.get()))) {
        return;
    }
    releaseStreamLocked();
    context_.reset(pa_context_new(pa_threaded_mainloop_get_api(mainloop_.get()), "Parlo"));
    if (!context_) {
        throw PulseAudioError("cannot create a PulseAudio context");
    }
    pa_context_set_state_callback(context_.get(), &PulseAudioInput::onContextState, this);
    // A failure here leaves the context failed, which the next wait reports.
    pa_context_connect(context_.get(), server_.empty() ? nullptr : server_.c_str(),
                       PA_CONTEXT_NOFLAGS, nullptr);
}

// pa_threaded_mainloop_wait releases the lock while it sleeps, which lets the loop thread run
// callbacks; the signal from onContextState wakes it to check again.
void PulseAudioInput::waitUntilReadyLocked() {
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_.get());
        if (state == PA_CONTEXT_READY) {
            return;
        }
        if (!PA_CONTEXT_IS_GOOD(state)) {
            throwContextErrorLocked();
        }
        pa_threaded_mainloop_wait(mainloop_.get());
    }
}

// The callback signals the loop once per reply, and again at the end of the list with a null info;
// when no source has that name, only the null reply comes. The wait ends once the operation stops
// running. If a throw leaves early, the OperationUnref guard cancels the lookup, so the callback
// never writes into the stack-held Lookup afterwards.
bool PulseAudioInput::sourceExistsLocked(const std::string& name) {
    struct Lookup {
        pa_threaded_mainloop* mainloop;
        bool found = false;
    } lookup{mainloop_.get()};
    const auto onInfo = [](pa_context*, const pa_source_info* info, int, void* userdata) {
        auto* result = static_cast<Lookup*>(userdata);
        if (info != nullptr) {
            result->found = true;
        }
        pa_threaded_mainloop_signal(result->mainloop, 0);
    };
    const std::unique_ptr<pa_operation, OperationUnref> operation(
        pa_context_get_source_info_by_name(context_.get(), name.c_str(), onInfo, &lookup));
    if (!operation) {
        throwContextErrorLocked();
    }
    while (pa_operation_get_state(operation.get()) == PA_OPERATION_RUNNING) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_.get()))) {
            throwContextErrorLocked();
        }
        pa_threaded_mainloop_wait(mainloop_.get());
    }
    return lookup.found;
}

// Clearing the handler as well means deliver() drops any data that arrives before the next start()
// sets a new one.
void PulseAudioInput::releaseStreamLocked() {
    stream_.reset();
    handler_ = nullptr;
}

void PulseAudioInput::throwContextErrorLocked() const {
    throw PulseAudioError(context_ ? pa_strerror(pa_context_errno(context_.get()))
                                   : "no connection to the sound server");
}

// The state callbacks only wake waiting threads; the waiters read the state themselves.
void PulseAudioInput::onContextState(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioInput*>(self)->mainloop_.get(), 0);
}

void PulseAudioInput::onStreamState(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioInput*>(self)->mainloop_.get(), 0);
}

// Drains everything buffered, one fragment per peek. Each peek, holes included, must be followed
// by pa_stream_drop, or the same data is returned again.
void PulseAudioInput::onReadable(pa_stream* stream, std::size_t, void* self) {
    auto* input = static_cast<PulseAudioInput*>(self);
    for (;;) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
            return;  // nothing (left) to read
        }
        if (data != nullptr) {  // a null pointer with bytes is a hole: skipped
            input->deliver(data, bytes);
        }
        pa_stream_drop(stream);
    }
}

// Example: 4096 bytes give 1024 floats, and any trailing partial float is dropped by the division.
// Aligned data is passed in place and is valid only during the call; unaligned data is copied into
// unalignedCopy_, which is reused from call to call.
void PulseAudioInput::deliver(const void* data, std::size_t bytes) {
    if (!handler_) {
        return;
    }
    const std::size_t count = bytes / sizeof(float);
    if (reinterpret_cast<std::uintptr_t>(data) % alignof(float) == 0) {
        handler_(std::span(static_cast<const float*>(data), count));
        return;
    }
    unalignedCopy_.resize(count);
    std::memcpy(unalignedCopy_.data(), data, count * sizeof(float));
    handler_(unalignedCopy_);
}

}  // namespace parlo
