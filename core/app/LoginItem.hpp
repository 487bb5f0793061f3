#ifndef PARLO_CORE_APP_LOGINITEM_HPP
#define PARLO_CORE_APP_LOGINITEM_HPP

namespace parlo {

// Parlo's registration to start when the user logs in. The system's registration is the truth;
// the `launchAtLogin` setting only remembers the switch's position.
class LoginItem {
  public:
    virtual ~LoginItem() = default;

    // Whether Parlo starts at login now.
    virtual bool isEnabled() const = 0;

    // Registers (true) or unregisters (false) Parlo; asking for what is already so does nothing.
    // Never throws: a failure is logged, and the answer is false. Callers that show the state
    // re-read isEnabled() rather than trusting the switch.
    virtual bool setEnabled(bool enabled) = 0;
};

}  // namespace parlo

#endif
