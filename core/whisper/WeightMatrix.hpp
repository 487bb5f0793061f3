#ifndef PARLO_CORE_WHISPER_WEIGHTMATRIX_HPP
#define PARLO_CORE_WHISPER_WEIGHTMATRIX_HPP

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/whisper/GgmlType.hpp"

namespace parlo {

// A weight matrix stored row after row in the model file: `rows` output features of `columns`
// input values each (a linear layer's W in y = W x). Rows are whole blocks of the type.
struct WeightMatrix {
    GgmlType type = GgmlType::f32;
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    std::span<const std::byte> data;

    std::size_t rowBytes() const {
        const auto traits = traitsOf(type);
        return static_cast<std::size_t>(columns) / traits.valuesPerBlock * traits.bytesPerBlock;
    }
    const std::byte* row(std::int64_t index) const {
        return data.data() + static_cast<std::size_t>(index) * rowBytes();
    }
    // Rows [first, first + count) as a matrix of their own (the caller keeps them in range).
    WeightMatrix rowRange(std::int64_t first, std::int64_t count) const {
        return {type, count, columns,
                data.subspan(static_cast<std::size_t>(first) * rowBytes(),
                             static_cast<std::size_t>(count) * rowBytes())};
    }
};

}  // namespace parlo

#endif
