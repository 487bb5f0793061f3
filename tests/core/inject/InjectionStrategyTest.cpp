/*
 * Tests InjectionStrategy, which tries a list of TextInjectors in order and stops at the first one
 * that inserts without throwing. When every member fails, the last member's exception propagates
 * whatever its type, and an empty list throws allStrategiesFailed. A CancellationError ends the
 * chain at once, and later members are never tried. ThrowingInjector records each text it is asked
 * to insert and then runs a supplied failure.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/inject/InjectionError.hpp"
#include "core/inject/InjectionStrategy.hpp"
#include "core/inject/SpyTextInjector.hpp"
#include "core/util/CancellationError.hpp"

namespace parlo {
namespace {

// A member that throws what it is told to, after noting that it was asked.
class ThrowingInjector final : public TextInjector {
  public:
    // The callback is meant to throw; one that returned would make this member succeed.
    explicit ThrowingInjector(std::function<void()> fail) : fail_(std::move(fail)) {}
    void insert(std::string_view text, std::stop_token /*stop*/) override {
        // The text is noted before failing, so tests can see which members were tried.
        calls.emplace_back(text);
        fail_();
    }
    std::vector<std::string> calls;

  private:
    std::function<void()> fail_;
};

std::shared_ptr<ThrowingInjector> failingWith(InjectionError error) {
    // Captures the error by value, and each insert throws a copy of it.
    return std::make_shared<ThrowingInjector>([error] { throw error; });
}

TEST(InjectionStrategy, AnEmptyChainThrowsAllStrategiesFailed) {
    InjectionStrategy chain({});
    try {
        chain.insert("x");
        FAIL() << "no error";
    } catch (const InjectionError& error) {
        EXPECT_EQ(error.kind(), InjectionError::Kind::allStrategiesFailed);
    }
}

TEST(InjectionStrategy, TriesMembersInOrderAndStopsAtTheFirstThatSucceeds) {
    auto first = failingWith(InjectionError::pasteboardWriteFailed());
    auto second = std::make_shared<SpyTextInjector>();
    auto third = std::make_shared<SpyTextInjector>();
    InjectionStrategy chain({first, second, third});
    chain.insert("héllo 🎤");
    EXPECT_EQ(first->calls, std::vector<std::string>{"héllo 🎤"});
    EXPECT_EQ(second->calls(), std::vector<std::string>{"héllo 🎤"});
    EXPECT_TRUE(third->calls().empty());
}

TEST(InjectionStrategy, WhenAllFailTheLastMembersOwnErrorIsThrown) {
    struct Case {
        std::vector<InjectionError> errors;
        InjectionError::Kind expected;
    };
    // In each case the expected kind belongs to the last error in the list, not the first.
    const Case cases[] = {
        {{InjectionError::keystrokeFailed()}, InjectionError::Kind::keystrokeFailed},
        {{InjectionError::pasteboardWriteFailed(), InjectionError::keystrokeFailed(),
          InjectionError::noFocusedElement()},
         InjectionError::Kind::noFocusedElement},
        {{InjectionError::noFocusedElement(), InjectionError::attributeWriteFailed()},
         InjectionError::Kind::attributeWriteFailed},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<TextInjector>> members;
        for (const auto& error : c.errors) {
            members.push_back(failingWith(error));
        }
        InjectionStrategy chain(members);
        try {
            chain.insert("text");
            ADD_FAILURE() << "no error";
        } catch (const InjectionError& error) {
            EXPECT_EQ(error.kind(), c.expected);
        }
    }
    // Errors that are not injection errors count as failures too, and come out unchanged.
    auto odd = std::make_shared<ThrowingInjector>([] { throw std::runtime_error("odd"); });
    // The runtime_error from the last member escapes as itself and is not wrapped in an
    // InjectionError.
    InjectionStrategy chain({failingWith(InjectionError::keystrokeFailed()), odd});
    EXPECT_THROW(chain.insert("text"), std::runtime_error);
}

TEST(InjectionStrategy, ACancelledMemberStopsTheChain) {
    auto cancelled = std::make_shared<ThrowingInjector>([] { throw CancellationError(); });
    auto next = std::make_shared<SpyTextInjector>();
    InjectionStrategy chain(
        {failingWith(InjectionError::pasteboardWriteFailed()), cancelled, next});
    // The first member's failure is passed over, but the cancellation from the second propagates
    // and next is never called.
    EXPECT_THROW(chain.insert("text"), CancellationError);
    EXPECT_TRUE(next->calls().empty());
}

}  // namespace
}  // namespace parlo
