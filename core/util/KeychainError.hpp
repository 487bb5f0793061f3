#ifndef PARLO_CORE_UTIL_KEYCHAINERROR_HPP
#define PARLO_CORE_UTIL_KEYCHAINERROR_HPP

#include <stdexcept>
#include <string>

namespace parlo {

// The system keyring could not be used: no Secret Service, a locked keyring, a refused request.
// The reason is technical and never contains the secret.
class KeychainError : public std::runtime_error {
public:
    explicit KeychainError(const std::string& reason) : std::runtime_error(reason) {}

    std::string reason() const { return what(); }
};

}  // namespace parlo

#endif
