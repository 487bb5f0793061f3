#ifndef PARLO_TESTS_SUPPORT_LOGINITEMSPY_HPP
#define PARLO_TESTS_SUPPORT_LOGINITEMSPY_HPP

#include <vector>

#include "core/app/LoginItem.hpp"

namespace parlo::test {

// A login item that remembers every switch asked of it.
class LoginItemSpy final : public LoginItem {
  public:
    bool isEnabled() const override { return enabled_; }
    bool setEnabled(bool enabled) override {
        requests.push_back(enabled);
        enabled_ = enabled;
        return true;
    }

    std::vector<bool> requests;

  private:
    bool enabled_ = false;
};

}  // namespace parlo::test

#endif
