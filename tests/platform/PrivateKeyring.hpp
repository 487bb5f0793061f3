#ifndef PARLO_TESTS_PLATFORM_PRIVATEKEYRING_HPP
#define PARLO_TESTS_PLATFORM_PRIVATEKEYRING_HPP

#include <filesystem>

#include <sys/types.h>

namespace parlo::test {

// A D-Bus session bus of this process's own, optionally with a gnome-keyring whose login
// keyring is unlocked, in a temporary folder. Points DBUS_SESSION_BUS_ADDRESS (and the XDG
// folders) at it, so use it in a child process before anything connects to a bus. The bus has
// no activatable services, so nothing starts behind the test's back. Stops both and removes the
// folder when destroyed.
class PrivateKeyring {
  public:
    enum class Keyring { none, unlocked };

    explicit PrivateKeyring(Keyring keyring);
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Locks the default keyring the way a screen lock or the user would.
    void lockDefaultKeyring();

  private:
    std::filesystem::path folder_;
    pid_t bus_ = -1;
    pid_t keyring_ = -1;
};

}  // namespace parlo::test

#endif
