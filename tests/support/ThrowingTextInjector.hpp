/*
 * A test TextInjector that fails on demand: insert ignores its text and stop token and throws a
 * copy of the InjectionError given at construction, on every call.
 */
#ifndef PARLO_TESTS_SUPPORT_THROWINGTEXTINJECTOR_HPP
#define PARLO_TESTS_SUPPORT_THROWINGTEXTINJECTOR_HPP

#include "core/inject/InjectionError.hpp"
#include "core/inject/TextInjector.hpp"

namespace parlo::test {

// An injection chain in which every mechanism failed.
class ThrowingTextInjector final : public TextInjector {
  public:
    explicit ThrowingTextInjector(InjectionError error) : error_(std::move(error)) {}

    void insert(std::string_view, std::stop_token) override { throw error_; }

  private:
    InjectionError error_;
};

}  // namespace parlo::test

#endif
