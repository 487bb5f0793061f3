#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/VectorMath.hpp"

namespace parlo {
namespace {

TEST(VectorMath, ExpAndGeluMatchTheLibraryFunctions) {
    std::vector<float> inputs;
    for (float x = -30.0f; x <= 30.0f; x += 0.0137f) {
        inputs.push_back(x);
    }
    std::vector<float> exps = inputs;
    const float sum = VectorMath::shiftedExp(exps.data(), exps.size(), 2.0f);
    double expected = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const double exact = std::exp(double{inputs[i]} - 2.0);
        expected += exact;
        // The float subtraction x - 2 already rounds by up to |x - 2| · 6e-8 in the exponent.
        const double tolerance = 3e-7 + 1.2e-7 * std::fabs(double{inputs[i]} - 2.0);
        EXPECT_NEAR(exps[i], exact, tolerance * exact) << inputs[i];
    }
    EXPECT_NEAR(sum, expected, 1e-5 * expected);

    std::vector<float> gelus = inputs;
    VectorMath::gelu(gelus.data(), gelus.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const double x = inputs[i];
        const double exact = 0.5 * x * (1.0 + std::erf(x / std::sqrt(2.0)));
        EXPECT_NEAR(gelus[i], exact, 1e-6 * std::max(1.0, std::fabs(x))) << x;
    }
}

}  // namespace
}  // namespace parlo
