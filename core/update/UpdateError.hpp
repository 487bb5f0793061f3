#ifndef PARLO_CORE_UPDATE_UPDATEERROR_HPP
#define PARLO_CORE_UPDATE_UPDATEERROR_HPP

#include <stdexcept>
#include <string>

namespace parlo {

// An update check or installation that stopped. what() is a whole sentence for the user (the
// update window shows it as it stands); nothing on disk was changed by the step that threw.
class UpdateError : public std::runtime_error {
  public:
    explicit UpdateError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace parlo

#endif
