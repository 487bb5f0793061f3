#ifndef PARLO_CORE_ACTIVATION_FAKEHOTKEYMONITOR_HPP
#define PARLO_CORE_ACTIVATION_FAKEHOTKEYMONITOR_HPP

#include "core/activation/DictationActivationState.hpp"
#include "core/activation/HotkeyMonitor.hpp"

namespace parlo {

// A monitor whose events are scripted by the caller; no keyboard involved.
class FakeHotkeyMonitor final : public HotkeyMonitor {
  public:
    Channel<HotkeyEvent>& events() override { return events_; }
    void start() override {}
    void stop() override { events_.close(); }
    void disarmEsc() override {}
    // Gestures go through an activation state of their own, as the real monitor's do.
    void perform(DictationGesture gesture) override {
        if (const auto event = state_.apply(gesture)) {
            events_.send(*event);
        }
    }

    // Delivers the event as given; no activation state is consulted.
    void send(HotkeyEvent event) { events_.send(event); }
    void finish() { stop(); }

  private:
    Channel<HotkeyEvent> events_;
    DictationActivationState state_;
};

}  // namespace parlo

#endif
