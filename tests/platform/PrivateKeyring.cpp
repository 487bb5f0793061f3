/*
 * Builds a throwaway D-Bus session bus, and optionally a gnome-keyring-daemon, inside a fresh
 * mkdtemp folder. The constructor writes a bus config listening on a socket in that folder, starts
 * dbus-daemon, points DBUS_SESSION_BUS_ADDRESS at it and polls until the bus answers. For
 * Keyring::unlocked it also points HOME and the XDG folders into the folder and starts the keyring
 * daemon with its password on standard input. It then polls until the secrets name is owned and
 * the default collection reports unlocked. The destructor stops the daemons in reverse order and
 * deletes the folder. The environment variables stay changed for the rest of the process.
 */
#include "tests/platform/PrivateKeyring.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace parlo::test {
namespace {

constexpr auto readyTimeout = std::chrono::seconds(20);

// Starts `program` with `arguments`; its standard input comes from `input` (or /dev/null) and
// its output goes to `log`. The child dies with the test process.
pid_t start(const char* program, std::initializer_list<const char*> arguments,
            const std::filesystem::path& log, int input = -1) {
    // execv needs a null-terminated array of char*; the const_cast only fits that signature.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const char* argument : arguments) {
        argv.push_back(const_cast<char*>(argument));
    }
    argv.push_back(nullptr);
    // Both files are opened before the fork so the child can dup2 them onto 0, 1 and 2. O_CLOEXEC
    // keeps the originals from surviving the exec, and the parent closes its copies after the
    // fork.
    const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = ::fork();
    // The child asks for SIGKILL if its parent dies. If execv fails, it leaves through _exit(127)
    // without running the parent's exit handlers.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(input >= 0 ? input : nothing, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    ::close(output);
    ::close(nothing);
    // The check comes after the closes, so a failed fork still leaks neither descriptor.
    if (pid < 0) {
        throw std::runtime_error(std::string("cannot start ") + program);
    }
    return pid;
}

// A pid of -1, the members' initial value, means nothing was started. Otherwise the child is sent
// SIGTERM and reaped.
void stop(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

// Polls every 20 ms. Once readyTimeout (20 s) has passed, it throws with the name of what never
// came up.
template <typename Check>
void waitUntil(const char* what, Check check) {
    const auto deadline = std::chrono::steady_clock::now() + readyTimeout;
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error(std::string(what) + " did not come up");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Asks the bus daemon itself whether the name is owned. Any failure to connect or to get a reply
// counts as not owned, so waitUntil keeps polling while the daemon starts.
bool busNameHasOwner(const char* name) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_error_free(error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        g_error_free(error);
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// Returns an owned reference or nullptr; the caller must unref it.
SecretCollection* defaultCollection() {
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    if (service == nullptr) {
        return nullptr;
    }
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, "default", SECRET_COLLECTION_NONE, nullptr, nullptr);
    g_object_unref(service);
    return collection;
}

}  // namespace

PrivateKeyring::PrivateKeyring(Keyring keyring) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "parlo-keyring-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    folder_ = pattern;
    const auto socket = folder_ / "bus";
    std::ofstream(folder_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << socket.string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    const std::string config = "--config-file=" + (folder_ / "bus.conf").string();
    bus_ = start("/usr/bin/dbus-daemon", {config.c_str(), "--nofork", "--nopidfile"},
                 folder_ / "bus.log");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
    // Owning org.freedesktop.DBus means the daemon is answering on the socket.
    waitUntil("the session bus", [&] { return busNameHasOwner("org.freedesktop.DBus"); });
    if (keyring == Keyring::none) {
        return;
    }

    for (const char* name : {"home", "data/keyrings", "runtime"}) {
        std::filesystem::create_directories(folder_ / name);
    }
    // Sets the runtime folder to owner-only permissions (0700).
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
    // Names the login keyring, which --unlock creates, as the default one that defaultCollection
    // later looks up by alias.
    std::ofstream(folder_ / "data" / "keyrings" / "default") << "login";
    ::setenv("HOME", (folder_ / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
    // The read end becomes the daemon's standard input. The parent writes the password and closes
    // the write end, so the daemon sees the end of its input.
    int password[2];
    if (::pipe2(password, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    keyring_ =
        start("/usr/bin/gnome-keyring-daemon", {"--foreground", "--components=secrets", "--unlock"},
              folder_ / "keyring.log", password[0]);
    ::close(password[0]);
    // A non-empty password creates the login keyring unlocked; an empty one would prompt.
    const std::string text = "private-keyring-test";
    if (::write(password[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot hand the keyring its password");
    }
    ::close(password[1]);
    // Owning the secrets name comes first, but the login collection may not be unlocked yet, so
    // the collection is polled separately.
    waitUntil("the keyring", [] { return busNameHasOwner("org.freedesktop.secrets"); });
    waitUntil("the login keyring", [] {
        SecretCollection* collection = defaultCollection();
        const bool unlocked = collection != nullptr && !secret_collection_get_locked(collection);
        if (collection != nullptr) {
            g_object_unref(collection);
        }
        return unlocked;
    });
}

// The keyring is stopped before the bus it talks on. Removal errors go into an error_code so the
// destructor never throws.
PrivateKeyring::~PrivateKeyring() {
    stop(keyring_);
    stop(bus_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void PrivateKeyring::lockDefaultKeyring() {
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    SecretCollection* collection = defaultCollection();
    if (service == nullptr || collection == nullptr) {
        throw std::runtime_error("no default keyring to lock");
    }
    // A stack-built GList wraps the single collection for the call. secret_service_lock_sync
    // returns how many objects it locked, and anything other than 1 is a failure.
    GList objects{collection, nullptr, nullptr};
    GError* error = nullptr;
    const gint locked = secret_service_lock_sync(service, &objects, nullptr, nullptr, &error);
    g_object_unref(collection);
    g_object_unref(service);
    if (locked != 1) {
        // The message is copied before g_error_free releases it.
        const std::string reason = error != nullptr ? error->message : "nothing was locked";
        if (error != nullptr) {
            g_error_free(error);
        }
        throw std::runtime_error("cannot lock the default keyring: " + reason);
    }
}

}  // namespace parlo::test
