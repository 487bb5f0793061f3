#ifndef PARLO_CORE_UTIL_CASEERROR_HPP
#define PARLO_CORE_UTIL_CASEERROR_HPP

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace parlo {

// Base of the stage errors: one case out of a fixed set, with an optional technical reason and no
// user-facing text (callers choose their own words). what() is the case's description, e.g.
// `engineFailed(reason: "no input")` or `noAudio`, which is what the log lines quote.
template <typename Kind>
class CaseError : public std::runtime_error {
  public:
    Kind kind() const noexcept { return kind_; }
    const std::string& reason() const noexcept { return reason_; }

    friend bool operator==(const CaseError& a, const CaseError& b) {
        return a.kind_ == b.kind_ && a.reason_ == b.reason_;
    }

  protected:
    CaseError(Kind kind, std::string_view caseName)
        : std::runtime_error(std::string(caseName)), kind_(kind) {}
    CaseError(Kind kind, std::string_view caseName, std::string reason)
        : std::runtime_error(std::string(caseName) + "(reason: \"" + reason + "\")"),
          kind_(kind),
          reason_(std::move(reason)) {}

  private:
    Kind kind_;
    std::string reason_;
};

}  // namespace parlo

#endif
