#ifndef PARLO_TESTS_SUPPORT_SILENTSOCKETSERVER_HPP
#define PARLO_TESTS_SUPPORT_SILENTSOCKETSERVER_HPP

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "core/util/UniqueFd.hpp"

namespace parlo::test {

// A UNIX socket server that accepts connections and never says a word: a sound server that hangs.
// hangUp() closes everything, which the clients see as the server going away.
class SilentSocketServer {
  public:
    explicit SilentSocketServer(const std::filesystem::path& path) {
        listener_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        if (!listener_ || name.size() >= sizeof(address.sun_path)) {
            throw std::runtime_error("cannot make a socket at " + name);
        }
        std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
        if (::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) !=
                0 ||
            ::listen(listener_.get(), 8) != 0) {
            throw std::runtime_error("cannot listen at " + name);
        }
    }

    // Takes the connections that arrived; waits up to `patienceMs` for the first one.
    void acceptPending(int patienceMs = 30'000) {
        pollfd ready{listener_.get(), POLLIN, 0};
        for (int wait = patienceMs; ::poll(&ready, 1, wait) > 0; wait = 0) {
            connections_.emplace_back(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        }
    }

    std::size_t connectionCount() const { return connections_.size(); }

    void hangUp() {
        connections_.clear();
        listener_.reset();
    }

  private:
    UniqueFd listener_;
    std::vector<UniqueFd> connections_;
};

}  // namespace parlo::test

#endif
