/*
 * Lists the kernel sets this processor can run and picks the last one once.
 */
#include "core/whisper/DotKernels.hpp"

namespace parlo {
namespace {

bool hasAvx2() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
           __builtin_cpu_supports("f16c");
}

bool hasAvx512Vnni() {
    return hasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512vnni");
}

}  // namespace

std::vector<const DotKernels*> DotKernels::supported() {
    // Each set is added only with the features of those before it, so a processor with AVX2 but no
    // AVX-512 gets {portable, avx2}.
    std::vector<const DotKernels*> sets = {&portableDotKernels()};
    if (hasAvx2()) {
        sets.push_back(&avx2DotKernels());
    }
    if (hasAvx512Vnni()) {
        sets.push_back(&avx512VnniDotKernels());
        if (tileUnitGranted()) {
            sets.push_back(&amxDotKernels());
        }
    }
    return sets;
}

const DotKernels& DotKernels::best() {
    // Because this is a static, the features are probed and tileUnitGranted is asked only once.
    static const DotKernels& chosen = *supported().back();
    return chosen;
}

}  // namespace parlo
