#ifndef PARLO_CORE_WHISPER_TENSORVIEW_HPP
#define PARLO_CORE_WHISPER_TENSORVIEW_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/whisper/GgmlType.hpp"

namespace parlo {

// One named tensor of a model file: its type, its sizes (dims[0] is the contiguous one, as ggml
// writes them) and its bytes inside the mapped file. The reader has checked that the bytes hold
// exactly rows() * rowLength() values of the type.
struct TensorView {
    std::string name;
    GgmlType type = GgmlType::f32;
    int dimensionCount = 0;
    std::array<std::int64_t, 4> dims{1, 1, 1, 1};
    std::span<const std::byte> data;

    std::int64_t rowLength() const { return dims[0]; }
    std::int64_t rows() const { return dims[1] * dims[2] * dims[3]; }
    std::int64_t elementCount() const { return rowLength() * rows(); }
    std::size_t rowBytes() const {
        const auto traits = traitsOf(type);
        return static_cast<std::size_t>(rowLength()) / traits.valuesPerBlock * traits.bytesPerBlock;
    }
    const std::byte* row(std::int64_t index) const {
        return data.data() + static_cast<std::size_t>(index) * rowBytes();
    }
};

}  // namespace parlo

#endif
